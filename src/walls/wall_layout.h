// Lays out a wall from its authored pieces: segments, lengths and the frame at its end.
#pragma once

#include <span>
#include <vector>

#include "platform/core/math.h"
#include "walls/wall_builder.h"
#include "walls/wall_segment.h"

/// The authored values of one wall piece. Sizes are mesh units.
struct WallPartData {
  /// An arc when set, a straight otherwise.
  bool curve = false;
  /// Arcs: signed turn in whole degrees, positive towards the inner side (left). Authored
  /// from -45 to 45; the arc's single mesh triangle only covers its band up to 45 degrees.
  int degrees = 45;
  /// Straights: length, authored from 4 to 512.
  float length = 64.0f;
  /// Arcs: centre-line radius, authored from 4 to 128.
  float radius = 64.0f;
};

/// The layout of a wall, in wall-local units.
struct WallLayout {
  /// One per piece, in piece order.
  std::vector<WallSegment> segments;
  /// Length of the inner path: the sum of the segments' lengths, the range of wall positions.
  float totalLengthInner = 0.0f;
  /// Length of the centre line.
  float totalLengthCenter = 0.0f;
  /// The cursor frame after the last piece, in the form of WallSegment::localTransform.
  Matrix4x4 endTransform;
  Matrix4x4 endTransformInv;
};

/// Walks `parts` in order with `builder`, which must be fresh, recording each piece's segment
/// from the cursor before its move. The builder is left holding the wall's mesh and outline.
/// `extraRadius` (wall-local units) is how far beyond the inner edge the inner path runs.
/// Values are used as given, without clamping. No parts give an empty layout; a wall without
/// pieces is given one default piece by its component before the walk.
WallLayout LayOutWall(WallBuilder& builder, std::span<const WallPartData> parts, float extraRadius);
