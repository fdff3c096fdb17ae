#include "walls/wall_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <vector>

#include "support/near.h"
#include "support/param_name.h"

using test::Near;
using ::testing::ElementsAre;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kScale = 0.01f;
constexpr float kTol = 1e-5f;
const float kCos45 = std::cos(45.0f * kDeg2Rad);
const float kSin45 = std::sin(45.0f * kDeg2Rad);

Vector2 MirrorX(Vector2 v) {
  return {-v.x, v.y};
}
Vector2 Direction(float radians) {
  return {std::cos(radians), std::sin(radians)};
}

/// The straight of 64 followed by an arc of radius 64 turning by `degrees`, half width 8.
WallBuilder StraightThenArc(int degrees) {
  WallBuilder builder(8.0f, kScale);
  builder.AddStraight(64.0f);
  builder.AddCurve(64.0f, degrees);
  return builder;
}

std::vector<Vector2> Positions(const Mesh& mesh, int first, int count) {
  std::vector<Vector2> out;
  for (int i = first; i < first + count; ++i) out.push_back(mesh.vertices[i].xy());
  return out;
}

/// The mesh's channels interpolated at a point, as the rasteriser hands them to the shader.
struct Sample {
  Color color;
  Vector2 uv, uv2, uv3, uv4;
};

/// Interpolates the channels at wall-local point p inside one of the triangles
/// [firstTriangle, mesh end), or none when p lies outside them all.
std::optional<Sample> SampleAt(const Mesh& mesh, int firstTriangle, Vector2 p) {
  const int triangleCount = static_cast<int>(mesh.triangles.size()) / 3;
  for (int t = firstTriangle; t < triangleCount; ++t) {
    const int i[3] = {mesh.triangles[t * 3], mesh.triangles[t * 3 + 1], mesh.triangles[t * 3 + 2]};
    const Vector2 a = mesh.vertices[i[0]].xy();
    const Vector2 b = mesh.vertices[i[1]].xy();
    const Vector2 c = mesh.vertices[i[2]].xy();
    const float area = Vector2::Cross(b - a, c - a);
    if (area == 0.0f) continue;
    // p = a + wb * (b - a) + wc * (c - a).
    const float wb = Vector2::Cross(p - a, c - a) / area;
    const float wc = Vector2::Cross(b - a, p - a) / area;
    const float w[3] = {1.0f - wb - wc, wb, wc};
    if (w[0] < -1e-4f || w[1] < -1e-4f || w[2] < -1e-4f) continue;
    Sample s{{0, 0, 0, 0}, {}, {}, {}, {}};
    for (int k = 0; k < 3; ++k) {
      const Color& col = mesh.colors[i[k]];
      s.color = {s.color.r + col.r * w[k], s.color.g + col.g * w[k], s.color.b + col.b * w[k],
                 s.color.a + col.a * w[k]};
      s.uv += mesh.uvs[0][i[k]] * w[k];
      s.uv2 += mesh.uvs[1][i[k]] * w[k];
      s.uv3 += mesh.uvs[2][i[k]] * w[k];
      s.uv4 += mesh.uvs[3][i[k]] * w[k];
    }
    return s;
  }
  return std::nullopt;
}

}  // namespace

TEST(WallStripMesh, StraightFromTheWallStart) {
  WallBuilder builder(8.0f, kScale);
  builder.AddStraight(64.0f);
  const Mesh mesh = builder.CreateMesh();

  EXPECT_THAT(Positions(mesh, 0, 4), ElementsAre(Vector2{-0.08f, 0.0f}, Vector2{0.08f, 0.0f},
                                                 Vector2{-0.08f, 0.64f}, Vector2{0.08f, 0.64f}));
  for (const Vector3& v : mesh.vertices) EXPECT_EQ(v.z, 0.0f);
  EXPECT_THAT(mesh.triangles, ElementsAre(0, 2, 1, 2, 3, 1));
  EXPECT_THAT(mesh.colors, ElementsAre(Color{0, 0, 0, 1}, Color{0, 0, 0, 1}, Color{1, 0, 0, 1},
                                       Color{1, 0, 0, 1}));
  EXPECT_THAT(mesh.uvs[0],
              ElementsAre(Vector2{16, 8}, Vector2{16, 8}, Vector2{16, 8}, Vector2{16, 8}));
  EXPECT_THAT(mesh.uvs[1],
              ElementsAre(Vector2{-24, 0}, Vector2{-8, 0}, Vector2{-24, 0}, Vector2{-8, 0}));
  EXPECT_THAT(mesh.uvs[2], ElementsAre(Vector2{}, Vector2{}, Vector2{}, Vector2{}));
  EXPECT_THAT(mesh.uvs[3],
              ElementsAre(Vector2{0, 64}, Vector2{0, 64}, Vector2{0, 64}, Vector2{0, 64}));
  // Inner edge out to the end, outer edge back to the start.
  EXPECT_THAT(builder.GetPolygonPoints(), ElementsAre(Vector2{-0.08f, 0.0f}, Vector2{-0.08f, 0.64f},
                                                      Vector2{0.08f, 0.64f}, Vector2{0.08f, 0.0f}));
}

TEST(WallStripMesh, LeftArcAfterAStraight) {
  WallBuilder builder = StraightThenArc(45);
  const Mesh mesh = builder.CreateMesh();
  ASSERT_EQ(mesh.vertices.size(), 7u);

  // Centre, base point on the start radius, apex at the end of the outer edge (R = 72).
  const Vector2 expected[3] = {{-0.64f, 0.64f},
                               {kScale * (144.0f * kCos45 - 64.0f), 0.64f},
                               {kScale * (72.0f * kCos45 - 64.0f), 0.64f + 0.72f * kSin45}};
  const Vector2 expectedUv2[3] = {{0, 0}, {144.0f * kCos45, 0}, {72.0f * kCos45, 72.0f * kSin45}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Near(mesh.vertices[4 + k].xy(), expected[k], kTol));
    EXPECT_TRUE(Near(mesh.uvs[1][4 + k], expectedUv2[k], 1e-4f));
    EXPECT_EQ(mesh.colors[4 + k], (Color{0, 0, 0, 0}));
    EXPECT_EQ(mesh.uvs[0][4 + k], (Vector2{64, -8}));
    EXPECT_TRUE(Near(mesh.uvs[2][4 + k], {0.0f, std::sqrt(2.0f)}, kTol));
    EXPECT_TRUE(Near(mesh.uvs[3][4 + k], {64.0f, 16.0f * kPi}, 1e-4f));
  }
  EXPECT_THAT(std::vector<int>(mesh.triangles.begin() + 6, mesh.triangles.end()),
              ElementsAre(4, 6, 5));

  // Three chords per edge, ending at 15, 30 and 45 degrees about the centre (-64, 64).
  const std::vector<Vector2> polygon = builder.GetPolygonPoints();
  ASSERT_EQ(polygon.size(), 10u);
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(j);
    const float theta = 15.0f * static_cast<float>(j) * kDeg2Rad;
    const Vector2 centre{-0.64f, 0.64f};
    const Vector2 dir{std::cos(theta), std::sin(theta)};
    EXPECT_TRUE(Near(polygon[1 + j], centre + dir * 0.56f, kTol));  // inner, radius 56
    EXPECT_TRUE(Near(polygon[8 - j], centre + dir * 0.72f, kTol));  // outer, radius 72
  }
}

TEST(WallStripMesh, RightArcMirrorsTheLeftArcInItsCursorFrame) {
  const WallBuilder left = StraightThenArc(45);
  const WallBuilder right = StraightThenArc(-45);
  const Mesh l = left.CreateMesh();
  const Mesh r = right.CreateMesh();

  // The cursor before the arc sits on x = 0 heading along +y, so the cursor frame's mirror is
  // wall-local x negated. Order: base point, centre, apex (left: centre, base point, apex).
  const int fromLeft[3] = {5, 4, 6};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Near(r.vertices[4 + k].xy(), MirrorX(l.vertices[fromLeft[k]].xy()), kTol));
    EXPECT_TRUE(Near(r.uvs[1][4 + k], MirrorX(l.uvs[1][fromLeft[k]]), 1e-4f));
    EXPECT_EQ(r.uvs[0][4 + k], (Vector2{64, 8}));
    EXPECT_EQ(r.uvs[2][4 + k], l.uvs[2][4 + k]);
    EXPECT_EQ(r.uvs[3][4 + k], l.uvs[3][4 + k]);
  }

  // Inner and outer outline points exchange sides: the inner edge of a right turn lies
  // outside the bend.
  const std::vector<Vector2> lp = left.GetPolygonPoints();
  const std::vector<Vector2> rp = right.GetPolygonPoints();
  ASSERT_EQ(rp.size(), lp.size());
  const size_t n = lp.size();
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Near(rp[i], MirrorX(lp[n - 1 - i]), kTol));
  }
}

struct ArcCase {
  int degrees;
  int outlinePointsPerEdge;
  friend void PrintTo(const ArcCase& value, std::ostream* os) {
    *os << value.degrees << " degrees";
  }
};

class WallOutline : public ::testing::TestWithParam<ArcCase> {};

TEST_P(WallOutline, ArcIsCutIntoChordsOfAtMostFifteenDegrees) {
  const ArcCase c = GetParam();
  for (const int sign : {1, -1}) {
    SCOPED_TRACE(sign);
    WallBuilder builder(8.0f, kScale);
    builder.AddCurve(64.0f, sign * c.degrees);
    const std::vector<Vector2> polygon = builder.GetPolygonPoints();
    ASSERT_EQ(polygon.size(), static_cast<size_t>(2 * (1 + c.outlinePointsPerEdge)));
    // The last inner point lies on the end radius of the inner edge.
    const float a = static_cast<float>(c.degrees) * kDeg2Rad;
    const Vector2 innerEnd = sign > 0 ? Vector2{std::cos(a) * 0.56f - 0.64f, std::sin(a) * 0.56f}
                                      : Vector2{0.64f - std::cos(a) * 0.72f, std::sin(a) * 0.72f};
    EXPECT_TRUE(Near(polygon[static_cast<size_t>(c.outlinePointsPerEdge)], innerEnd, kTol));
  }
}

INSTANTIATE_TEST_SUITE_P(Degrees, WallOutline,
                         ::testing::Values(ArcCase{1, 1}, ArcCase{15, 1}, ArcCase{16, 2},
                                           ArcCase{45, 3}, ArcCase{90, 6}));

TEST(WallOutline, FreshBuilderHoldsTheStartEdgeInnerFirst) {
  const WallBuilder builder(16.0f, kScale);
  EXPECT_THAT(builder.GetPolygonPoints(), ElementsAre(Vector2{-0.16f, 0}, Vector2{0.16f, 0}));
}

TEST(WallOutline, RunsOutAlongTheInnerEdgeAndBackAlongTheOuterEdge) {
  WallBuilder builder(8.0f, kScale);
  builder.AddStraight(64.0f);
  builder.AddCurve(64.0f, 45);
  builder.AddStraight(32.0f);
  builder.AddCurve(32.0f, -20);
  const std::vector<Vector2> polygon = builder.GetPolygonPoints();
  // 2 * (1 + straights + chords of the arcs) = 2 * (1 + 2 + 3 + 2).
  ASSERT_EQ(polygon.size(), 16u);
  EXPECT_TRUE(Near(polygon.front(), {-0.08f, 0}, kTol));
  EXPECT_TRUE(Near(polygon.back(), {0.08f, 0}, kTol));
  // The two middle points are the inner and outer end of the wall, one width apart.
  EXPECT_NEAR(Vector2::Distance(polygon[7], polygon[8]), 0.16f, kTol);
}

TEST(WallCursor, ZeroDegreeArcAndZeroLengthStraightDoNotMove) {
  WallBuilder builder(8.0f, kScale);
  builder.AddStraight(64.0f);
  const Matrix4x4 before = builder.GetLocalTransform();
  builder.AddCurve(64.0f, 0);
  builder.AddStraight(0.0f);
  EXPECT_TRUE(Near(builder.GetLocalTransform(), before, 0.0f));

  const Mesh mesh = builder.CreateMesh();
  ASSERT_EQ(mesh.vertices.size(), 4u + 3u + 4u);
  // The arc's triangle has no area and carries 1 / sin 0 in uv3; it adds no outline points.
  EXPECT_EQ(Vector2::Cross(mesh.vertices[5].xy() - mesh.vertices[4].xy(),
                           mesh.vertices[6].xy() - mesh.vertices[4].xy()),
            0.0f);
  EXPECT_EQ(mesh.uvs[2][4].x, 0.0f);
  EXPECT_TRUE(std::isinf(mesh.uvs[2][4].y));
  EXPECT_EQ(mesh.uvs[3][4], (Vector2{64, 0}));
  // The empty straight repeats the end points of the first straight.
  EXPECT_THAT(builder.GetPolygonPoints(),
              ElementsAre(Vector2{-0.08f, 0}, Vector2{-0.08f, 0.64f}, Vector2{-0.08f, 0.64f},
                          Vector2{0.08f, 0.64f}, Vector2{0.08f, 0.64f}, Vector2{0.08f, 0}));
}

TEST(WallCursor, TransformsAndOriginFollowTheHeading) {
  WallBuilder builder(8.0f, kScale);
  builder.AddCurve(100.0f, 90);  // ends at (-100, 100) heading 90, along -x
  EXPECT_TRUE(Near(builder.GetCurrentOrigin(), {-1.0f, 1.0f, 0.0f}, kTol));
  EXPECT_TRUE(Near(builder.GetLocalTransform().MultiplyPoint(Vector2{0, 10}), {-110, 100}, 1e-4f));
  EXPECT_TRUE(
      Near(builder.GetLocalTransformScaled().MultiplyPoint(Vector2{0, 0.1f}), {-1.1f, 1}, kTol));
  builder.AddStraight(50.0f);
  EXPECT_TRUE(Near(builder.GetCurrentOrigin(), {-1.5f, 1.0f, 0.0f}, kTol));
}

struct BandCase {
  const char* name;
  bool curve;
  int degrees;  // arcs only
  friend void PrintTo(const BandCase& value, std::ostream* os) { *os << value.name; }
};

class WallShaderChannels : public ::testing::TestWithParam<BandCase> {};

// The wall shader finds the band and the distance along the wall from the interpolated
// channels alone; check them at points spread over each kind of piece.
TEST_P(WallShaderChannels, LocateTheBandAndTheDistanceAlongTheWall) {
  const BandCase c = GetParam();
  constexpr float h = 8.0f;
  constexpr float r = 64.0f;
  constexpr float before = 64.0f;  // centre-line length laid before the piece
  WallBuilder builder(h, kScale);
  builder.AddStraight(before);
  if (c.curve) {
    builder.AddCurve(r, c.degrees);
  } else {
    builder.AddStraight(96.0f);
  }
  const Mesh mesh = builder.CreateMesh();
  const float a = std::fabs(static_cast<float>(c.degrees)) * kDeg2Rad;
  const float pieceLength = c.curve ? a * r : 96.0f;

  for (const float across : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {  // -1 inner edge, +1 outer
    for (const float along : {0.02f, 0.25f, 0.5f, 0.75f, 0.98f}) {
      SCOPED_TRACE(testing::Message() << "across " << across << " along " << along);
      // The point in the piece's cursor frame (mesh units), then wall-local.
      const float offset = across * h;
      Vector2 p;
      if (!c.curve) {
        p = {offset, along * pieceLength};
      } else if (c.degrees >= 0) {
        p = Vector2{-r, 0} + Direction(along * a) * (r + offset);
      } else {
        const Vector2 d = Direction(along * a);
        p = Vector2{r, 0} + Vector2{-d.x, d.y} * (r - offset);
      }
      const std::optional<Sample> s = SampleAt(mesh, 2, (p + Vector2{0, before}) * kScale);
      ASSERT_TRUE(s.has_value());

      EXPECT_NEAR((s->uv2.Magnitude() - s->uv.x) / s->uv.y, -across, 1e-3f);
      float distance;
      if (s->color.a > 0.5f) {
        distance = s->uv4.x + s->color.r * s->uv4.y;
      } else {
        const float theta =
            c.degrees >= 0 ? std::atan2(s->uv2.y, s->uv2.x) : std::atan2(s->uv2.y, -s->uv2.x);
        distance = s->uv4.x + theta / a * s->uv4.y;
        EXPECT_NEAR(s->uv3.y * s->uv2.y / s->uv2.Magnitude(), std::sin(along * a) / std::sin(a),
                    1e-3f);
      }
      EXPECT_NEAR(distance, before + along * pieceLength, 1e-2f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, WallShaderChannels,
                         ::testing::Values(BandCase{"Straight", false, 0},
                                           BandCase{"LeftArc", true, 45},
                                           BandCase{"RightArc", true, -45},
                                           BandCase{"ShallowLeftArc", true, 10},
                                           BandCase{"ShallowRightArc", true, -30}),
                         test::ParamName());
