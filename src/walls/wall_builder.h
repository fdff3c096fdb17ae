// The cursor that walks a wall's pieces, emitting the strip mesh and the collision outline.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "walls/mesh_builder.h"

/// Lays a wall's pieces end to end and emits their geometry, for one layout walk.
///
/// The cursor sits on the wall's centre line at mOrigin (mesh units, wall-local axes) with a
/// heading in whole degrees; heading 0 travels along +y, and positive headings turn
/// counter-clockwise, towards the inner side (-x of the cursor frame). All emitted positions
/// are wall-local: mesh units times the mesh scale.
///
/// Mesh: one quad per straight and one triangle per arc. A triangle covers more than its arc's
/// band, so the vertex channels let the wall shader find, per pixel, the band and the distance
/// along the wall:
/// - uv2 is the position relative to the piece's circle centre (mesh units, cursor frame), and
///   (|uv2| - uv.x) / uv.y is +1 on the inner edge, 0 on the centre line and -1 on the outer
///   edge. A straight uses a notional circle of radius 2h centred h beyond its outer edge;
/// - color.a is 1 on straights and 0 on arcs; on straights color.r runs 0 to 1 along the piece,
///   so the centre-line distance from the wall's start is uv4.x + color.r * uv4.y;
/// - on arcs uv4 = (distance at the piece's start, centre-line length of the arc), and
///   uv3.y * uv2.y / |uv2| = sin(theta) / sin(angle) runs 0 to 1 from start to end radius.
///
/// Outline: points of the inner and outer edge in order of travel, arcs cut into chords of at
/// most degreesForPart degrees. GetPolygonPoints closes them into the collision polygon.
class WallBuilder {
 public:
  /// Largest angle between two outline points of an arc, degrees.
  static constexpr float degreesForPart = 15.0f;
  /// Chords on each edge of an arc of `degrees`: one per started degreesForPart of turn.
  static int ChordsOfArc(int degrees);

  /// halfWidth in mesh units; meshScale turns mesh units into wall-local units. The cursor
  /// starts at the origin heading along +y, and the outline starts with the two ends of the
  /// wall's start edge.
  WallBuilder(float halfWidth, float meshScale);

  /// Emits a straight of `length` mesh units, then moves the cursor to its end.
  void AddStraight(float length);
  /// Emits an arc of centre-line `radius` (mesh units) turning by `degrees` (positive: left,
  /// towards the inner side), then moves the cursor to its end.
  void AddCurve(float radius, int degrees);

  /// Cursor frame in mesh units to wall-local mesh units.
  Matrix4x4 GetLocalTransform() const;
  /// Cursor frame in wall-local units to wall-local coordinates.
  Matrix4x4 GetLocalTransformScaled() const;
  /// Cursor position, wall-local units, z = 0.
  Vector3 GetCurrentOrigin() const;

  /// The mesh of every piece so far. Call once, after the last piece.
  Mesh CreateMesh() const;
  /// Inner-edge points from the wall's start to its end, then outer-edge points back to the
  /// start; the closing side is the wall's start edge. Wall-local units.
  std::vector<Vector2> GetPolygonPoints() const;

  float HalfWidth() const { return mHalfWidth; }
  float MeshScale() const { return mMeshScale; }

 private:
  /// A cursor-frame point in mesh units as a wall-local point, for the frame `t`.
  Vector2 ToWallLocal(const Matrix4x4& t, Vector2 p) const;
  void EmitStraight(float length);
  void EmitCurve(float radius, int degrees);

  float mHalfWidth = 8.0f;
  MeshBuilder mMeshBuilder{/*hasNormals=*/false, /*hasColor=*/true, /*hasUv=*/true,
                           /*hasUv2=*/true,      /*hasUv3=*/true,   /*hasUv4=*/true};
  float mMeshScale = 1.0f;
  Vector2 mOrigin;
  int mRotation = 0;
  float mTotalLength = 0.0f;
  std::vector<Vector2> mLeftPoints;
  std::vector<Vector2> mRightPoints;
};
