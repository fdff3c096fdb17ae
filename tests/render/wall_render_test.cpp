// The wall shader on meshes from WallBuilder: the band, the reveal by "_MaxDistance", arcs
// turning either way, mirrored walls and the marked inner side, read back from real pixels.
#include <cmath>
#include <numbers>

#include "render/gl_fixture.h"
#include "support/param_name.h"
#include "walls/wall_builder.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfWidth = 16.0f;  // mesh units: the band is 0.32 world units, 13 pixels
constexpr float kScale = 0.01f;

class WallRender : public GlTest {
 protected:
  /// A wall object drawing `mesh` with its own copy of the Wall material.
  MeshRenderer* AddWall(Mesh mesh, float maxDistance, Vector3 scale = {1, 1, 1}) {
    GameObject* go = engine().CreateObject("Wall");
    go->transform().SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = std::make_shared<Mesh>(std::move(mesh));
    auto* r = go->AddComponent<MeshRenderer>();
    r->sharedMaterial = engine().assets().GetMaterial("Wall");
    EXPECT_NE(r->sharedMaterial, nullptr);
    r->material()->SetFloat("_MaxDistance", maxDistance);
    EXPECT_GT(r->material()->GetFloat(Shader::PropertyToID("_SeamOverlap")), 0.0f)
        << "walls draw with their pieces overlapping";
    return r;
  }
  void LookAt(Vector2 centre, float halfHeight) {
    mCamera->transform().SetPosition({centre.x, centre.y, 0});
    mCamera->orthographicSize = halfHeight;
  }
};

// A straight of 600 mesh units from (0, 0) up to (0, 6), revealed to different lengths.
struct RevealCase {
  const char* name;
  float maxDistance;
  float drawnUpTo;  // world y on the centre line up to which the wall shows
};
void PrintTo(const RevealCase& c, std::ostream* os) {
  *os << c.name;
}

class StraightReveal : public WallRender, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(StraightReveal, DrawsTheCentreLineUpToMaxDistanceAndNothingBeyond) {
  WallBuilder b(kHalfWidth, kScale);
  b.AddStraight(600);
  AddWall(b.CreateMesh(), GetParam().maxDistance);
  LookAt({0, 3}, 5);
  Draw();
  const float edge = GetParam().drawnUpTo;
  for (float y = 0.1f; y < 6.0f; y += 0.1f) {
    if (std::fabs(y - edge) < 0.15f) continue;  // the antialiased edge itself
    EXPECT_EQ(Drawn({0, y}), y < edge) << "at y = " << y;
  }
  EXPECT_FALSE(Drawn({0, 6.3f})) << "past the wall's end";
  EXPECT_FALSE(Drawn({0, -0.3f})) << "before the wall's start";
}

INSTANTIATE_TEST_SUITE_P(WallRender, StraightReveal,
                         ::testing::Values(RevealCase{"Whole", -1.0f, 6.0f},
                                           RevealCase{"Half", 300.0f, 3.0f},
                                           RevealCase{"Nothing", 0.0f, 0.0f},
                                           RevealCase{"Short", 75.0f, 0.75f},
                                           RevealCase{"PastTheEnd", 900.0f, 6.0f}),
                         test::ParamName());

TEST_F(WallRender, DrawsOnlyTheBandAcrossTheWall) {
  WallBuilder b(kHalfWidth, kScale);
  b.AddStraight(600);
  AddWall(b.CreateMesh(), -1.0f);
  LookAt({0, 3}, 5);
  Draw();
  for (float x : {-0.12f, 0.0f, 0.12f}) EXPECT_TRUE(Drawn({x, 3})) << "x = " << x;
  for (float x : {-0.25f, 0.25f}) EXPECT_FALSE(Drawn({x, 3})) << "x = " << x;
}

// Straight 100, arc of radius 200 turning by `degrees`, straight 200. The arc's centre is at
// (-2, 1) for a left turn and (2, 1) for a right turn; `mirror` draws the wall flipped.
struct ArcCase {
  const char* name;
  int degrees;
  bool mirror;
};
void PrintTo(const ArcCase& c, std::ostream* os) {
  *os << c.name;
}

class ArcWall : public WallRender, public ::testing::WithParamInterface<ArcCase> {
 protected:
  void Build(float maxDistance) {
    WallBuilder b(kHalfWidth, kScale);
    b.AddStraight(100);
    b.AddCurve(200, GetParam().degrees);
    b.AddStraight(200);
    AddWall(b.CreateMesh(), maxDistance, {GetParam().mirror ? -1.0f : 1.0f, 1, 1});
    LookAt({0, 2.2f}, 3.5f);
    Draw();
  }
  /// World x turns left with positive degrees, and flips with the mirror.
  float Side() const {
    return (GetParam().degrees > 0 ? -1.0f : 1.0f) * (GetParam().mirror ? -1.0f : 1.0f);
  }
  /// The centre-line point at arc angle theta (radians from the arc's start).
  Vector2 OnArc(float theta, float radius = 2.0f) const {
    return {Side() * (2.0f - radius * std::cos(theta)), 1.0f + radius * std::sin(theta)};
  }
};

TEST_P(ArcWall, CentreLineIsDrawnSeamlesslyAcrossPieces) {
  Build(-1.0f);
  const float a = 45.0f * kPi / 180.0f;
  for (float y = 0.05f; y < 1.0f; y += 0.1f)
    EXPECT_TRUE(Drawn({0, y})) << "first straight, y " << y;
  for (float t = 0.0f; t <= a; t += a / 24) EXPECT_TRUE(Drawn(OnArc(t))) << "arc at " << t;
  const Vector2 end = OnArc(a);
  const Vector2 dir{Side() * std::sin(a), std::cos(a)};
  for (float s = 0.0f; s < 1.4f; s += 0.1f)
    EXPECT_TRUE(Drawn(end + dir * s)) << "last straight " << s;
}

TEST_P(ArcWall, OffTheBandInsideTheArcTriangleIsNotDrawn) {
  Build(-1.0f);
  const float a = 45.0f * kPi / 180.0f;
  for (float radius : {0.5f, 1.2f, 1.7f})
    EXPECT_FALSE(Drawn(OnArc(a / 2, radius))) << "radius " << radius;
  EXPECT_FALSE(Drawn(OnArc(a / 2, 2.3f))) << "beyond the far edge";
}

TEST_P(ArcWall, RevealStopsPartWayRoundTheArc) {
  // Half the arc: 100 + 200 × (a / 2) mesh units along the centre line.
  const float a = 45.0f * kPi / 180.0f;
  Build(100.0f + 200.0f * a / 2);
  EXPECT_TRUE(Drawn(OnArc(a / 4)));
  EXPECT_TRUE(Drawn(OnArc(a * 0.4f)));
  EXPECT_FALSE(Drawn(OnArc(a * 0.6f)));
  EXPECT_FALSE(Drawn(OnArc(a * 0.75f)));
  EXPECT_TRUE(Drawn({0, 0.5f})) << "the straight before it";
  EXPECT_FALSE(Drawn(OnArc(a) + Vector2{Side() * std::sin(a), std::cos(a)}))
      << "the straight after";
}

TEST_P(ArcWall, InnerSideIsBrighterThanOuterSide) {
  Build(-1.0f);
  // On the first straight the inner side is the cursor's -x: world -x, or +x when mirrored.
  const float inner = GetParam().mirror ? 1.0f : -1.0f;
  const Rgba in = At({inner * 0.13f, 0.5f});
  const Rgba out = At({-inner * 0.13f, 0.5f});
  EXPECT_GT(in.r + in.g + in.b, out.r + out.g + out.b + 120)
      << "inner " << ::testing::PrintToString(in) << ", outer " << ::testing::PrintToString(out);
}

INSTANTIATE_TEST_SUITE_P(WallRender, ArcWall,
                         ::testing::Values(ArcCase{"Left", 45, false}, ArcCase{"Right", -45, false},
                                           ArcCase{"LeftFlipped", 45, true},
                                           ArcCase{"RightFlipped", -45, true}),
                         test::ParamName());

// A loop like level 3's: eight 45-degree arcs turning right, mirrored, away from the origin.
// Each arc's end edge (centre to its apex) lies along the next arc's longer start edge, a
// T-junction, where the rasteriser may cover neither side at some pixel; the seam overlap closes
// that. The loop turns through many angles so the joints cross pixels at many sub-pixel offsets.
TEST_F(WallRender, LoopArcsLeaveNoCrackAlongTheirJoints) {
  constexpr float kRadius = 90.0f;
  constexpr float kLoopHalfWidth = 10.0f;
  WallBuilder b(kLoopHalfWidth, kScale);
  for (int i = 0; i < 8; ++i) b.AddCurve(kRadius, -45);
  MeshRenderer* wall = AddWall(b.CreateMesh(), -1.0f, {-1, 1, 1});
  const Vector3 place{0.8f, 15.2f, 0.0f};
  wall->transform().SetLocalPosition(place);
  const float r = kRadius * kScale;
  const float h = kLoopHalfWidth * kScale;
  for (float degrees = 0.0f; degrees < 90.0f; degrees += 3.7f) {
    wall->transform().SetLocalRotation(degrees);
    const Matrix4x4 toWorld = wall->transform().localMatrix();
    // The band at `radius` from the loop's centre, `theta` round from its start radius.
    const auto at = [&](float radius, float theta) {
      return toWorld.MultiplyPoint(Vector2{r - radius * std::cos(theta), radius * std::sin(theta)});
    };
    LookAt(at(0.0f, 0.0f), 2.2f);  // about 0.011 world units a pixel, as in play
    Draw();
    for (int joint = 1; joint < 8; ++joint) {
      const float theta = static_cast<float>(joint) * kPi / 4;
      // Across the band's inside in steps of a fifth of a pixel; each joint pixel is compared
      // with the band the same distance from the centre a few pixels away.
      for (float radius = r - 0.7f * h; radius <= r + 0.7f * h; radius += 0.0022f) {
        const Rgba on = At(at(radius, theta));
        const Rgba off = At(at(radius, theta + 0.04f));
        ASSERT_GT(off.r + off.g + off.b, 150)
            << "the band, joint " << joint << ", radius " << radius;
        EXPECT_GE(on.r + on.g + on.b, (off.r + off.g + off.b) * 4 / 5)
            << "turned " << degrees << " degrees, joint " << joint << ", radius " << radius << ": "
            << ::testing::PrintToString(on) << " on it, " << ::testing::PrintToString(off)
            << " beside it";
      }
    }
  }
}

}  // namespace
