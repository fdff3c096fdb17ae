/*
 * Walks the authored pieces once, turning each into a segment in wall-local units while driving
 * the builder along the same path. Each segment takes its frame from the builder's cursor before
 * AddStraight or AddCurve moves it to the piece's end. Two running lengths are kept apart, because
 * an arc is shorter or longer on the inner path than on the centre line; the inner one gives each
 * segment its start.
 */
#include "walls/wall_layout.h"

#include <cmath>

namespace {

WallSegment SegmentAtCursor(const WallBuilder& builder, float start) {
  WallSegment segment;
  segment.origin = builder.GetCurrentOrigin().xy();
  segment.localTransform = builder.GetLocalTransformScaled();
  segment.localTransformInv = segment.localTransform.Inverse();
  segment.start = start;
  return segment;
}

}  // namespace

WallLayout LayOutWall(WallBuilder& builder, std::span<const WallPartData> parts,
                      float extraRadius) {
  const float h = builder.HalfWidth();
  const float scale = builder.MeshScale();
  // The inner path's distance beyond the inner edge, mesh units.
  const float extra = extraRadius / scale;

  WallLayout layout;
  layout.segments.reserve(parts.size());
  float inner = 0.0f;
  float centre = 0.0f;
  for (const WallPartData& part : parts) {
    WallSegment segment = SegmentAtCursor(builder, inner);
    if (part.curve) {
      const float r = part.radius;
      const int d = part.degrees;
      const float absD = std::fabs(static_cast<float>(d));
      // A left turn's inner path lies inside the bend, a right turn's outside it.
      const float innerRadius = d >= 0 ? r - (h + extra) : r + (h + extra);
      // With r = 64, h = 8, extra = 0 and scale 1, a turn of 45 gives 56 * 0.785 = 44.0, a turn of
      // -45 gives 72 * 0.785 = 56.5; the centre line has 50.3 both times.
      segment.length = innerRadius * absD * kDeg2Rad * scale;
      segment.curved = true;
      segment.curveRadius = r * scale;
      segment.curveDegree = d;
      layout.segments.push_back(segment);
      builder.AddCurve(r, d);
      centre += r * absD * kDeg2Rad * scale;
      inner += segment.length;
    } else {
      const float length = part.length;
      segment.length = length * scale;
      layout.segments.push_back(segment);
      inner += length * scale;
      centre += length * scale;
      builder.AddStraight(length);
    }
  }

  layout.totalLengthInner = inner;
  layout.totalLengthCenter = centre;
  // The cursor now stands behind the last piece; with no parts this is still the start frame.
  layout.endTransform = builder.GetLocalTransformScaled();
  layout.endTransformInv = layout.endTransform.Inverse();
  return layout;
}
