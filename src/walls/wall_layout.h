// Lays out a wall from its authored pieces: segments, lengths and the frame at its end.
#pragma once

#include <span>
#include <vector>

#include "geometry/wall_segment.h"
#include "geometry/wall_shape.h"
#include "platform/core/math.h"
#include "walls/wall_builder.h"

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

/// Walks `parts` in order with `builder`, which must be fresh, recording each piece's segment
/// from the cursor before its move. The builder is left holding the wall's mesh and outline.
/// `extraRadius` (wall-local units) is how far beyond the inner edge the inner path runs.
/// Values are used as given, without clamping. No parts give an empty layout; a wall without
/// pieces is given one default piece by its component before the walk.
WallLayout LayOutWall(WallBuilder& builder, std::span<const WallPartData> parts, float extraRadius);
