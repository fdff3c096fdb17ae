// GameCamera: the fit to the design width, the layer tiles' scroll and wrap, the gradient, and
// the ball's camera follow.
#include "gameplay/game_camera.h"

#include <gtest/gtest.h>

#include "app/game_types.h"
#include "gameplay/camera_follow.h"
#include "gameplay/level.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "support/param_name.h"
#include "support/temp_dir.h"
#include "walls/wall.h"

namespace {

// Drives a real engine against a scene assembled as JSON text, then reads back where the camera,
// its layer tiles and its background material ended up. Load writes the material and scene into a
// temporary folder, starts the engine on it and takes the camera from the static
// GameCamera::Active(). The fit and scroll tests run a frame before they read sizes or tile
// positions, while the ball and start-position tests call the follow functions directly and need
// none. The template test skips the fixture and loads the camera from the default assets folder.
constexpr float kDt = 0.25f;

/// A camera of orthographic size 5 (tiles 10 high) with a front and a back layer, and a level
/// whose band runs from y 0 to 10.
std::string CameraScene(float frontMove, float frontTime, float backMove, float backTime) {
  // The "#bg", "#front" and "#back" references name objects by their "id", not by their "name".
  // The lone "Dot" child gives the front layer contents that a copy can be checked for.
  return R"({"name": "Camera test", "objects": [
    {"name": "Camera", "components": [
      {"type": "Camera", "orthographicSize": 5},
      {"type": "GameCamera", "m_Renderer": "#bg", "m_FrontLayer": "#front", "m_BackLayer": "#back",
       "m_MoveFactFrontLayer": )" +
         std::to_string(frontMove) + R"(, "m_TimeFactFrontLayer": )" + std::to_string(frontTime) +
         R"(, "m_MoveFactBackLayer": )" + std::to_string(backMove) +
         R"(, "m_TimeFactBackLayer": )" + std::to_string(backTime) + R"(}],
     "children": [
      {"name": "Background", "id": "bg", "position": [0, 0, 10], "components": [
        {"type": "MeshFilter", "quad": [20, 40]},
        {"type": "MeshRenderer", "material": "material:Background"}]},
      {"name": "Front", "id": "front", "position": [0, 0, 3], "children": [{"name": "Dot"}]},
      {"name": "Back", "id": "back", "position": [0, 0, 2]}]},
    {"name": "Level", "components": [{"type": "Level", "m_LevelMinY": 0, "m_LevelMaxY": 10}]}
  ]})";
}

class GameCameraTest : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros inside leave the function with a plain return. Tests
  // call it first, since mEngine and mCam are null until then.
  void Load(const std::string& scene) {
    // The scene refers to this material, so it is on disk before the load. Its _LowerBound of 0 is
    // the value the follow test later expects to find untouched on the shared material.
    mDir.Write("materials/Background.json",
               R"({"shader": "background", "floats": {"_LowerBound": 0}})");
    mDir.Write("scene.json", scene);
    EngineConfig config;
    config.assetsDir = mDir.path();
    config.registerTypes = RegisterGameTypes;
    mEngine = std::make_unique<Engine>(config);
    ASSERT_NE(mEngine->scenes().LoadSceneFileImmediate("scene.json", LoadSceneMode::Single),
              nullptr)
        << mEngine->log().Errors().front();
    mCam = GameCamera::Active();
    ASSERT_NE(mCam, nullptr);
  }
  // Screen size is static and outlives the engine, so it is set before each test and TearDown puts
  // 720 × 1280 back for whatever runs next.
  void SetUp() override { Screen::SetSize(900, 1600); }
  void TearDown() override { Screen::SetSize(720, 1280); }
  float FrontWorldY() const { return mCam->m_FrontLayer->transform().position().y; }
  float FrontCopyWorldY() const { return mCam->backgroundLayerFront2()->transform().position().y; }

  TempDir mDir;
  // Declared after mDir, so it is destroyed first and the engine is gone before its assets folder
  // is.
  std::unique_ptr<Engine> mEngine;
  GameCamera* mCam = nullptr;
};

struct FitCase {
  const char* name;
  int width, height;
  // Expected orthographic size, which is half the visible height: half the design width of 20/3,
  // times height over width. For 900 × 1600 that is 10/3 × 16/9 = 160/27, about 5.93.
  float size;
};
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class GameCameraFit : public GameCameraTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(GameCameraFit, KeepsTheDesignWidthOnEveryScreenShape) {
  Load(CameraScene(1, 1, 0.5f, 0.5f));
  // The size changes after the scene has loaded at 900 × 1600, so a fit made only at load would
  // fail the tablet and 2:3 cases.
  Screen::SetSize(GetParam().width, GetParam().height);
  mEngine->Frame(kDt);
  Camera* camera = mCam->camera();
  EXPECT_NEAR(camera->orthographicSize, GetParam().size, 1e-5f);
  // Twice the size times the aspect is the visible width in world units. At 640 × 960 it is 2 × 5
  // × 2/3 = 20/3, and the other shapes must give the same.
  EXPECT_NEAR(2 * camera->orthographicSize * camera->aspect(), 20.0f / 3.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(GameCamera, GameCameraFit,
                         ::testing::Values(FitCase{"Phone9x16", 900, 1600, 160.0f / 27.0f},
                                           FitCase{"Tablet3x4", 1200, 1600, 40.0f / 9.0f},
                                           FitCase{"Design2x3", 640, 960, 5.0f}),
                         test::ParamName());

TEST_F(GameCameraTest, CopiesEachLayerOnceAsAChildWithItsContents) {
  Load(CameraScene(1, 1, 0.5f, 0.5f));
  // No frame has run yet, so the copies must exist as soon as the scene is loaded.
  GameObject* copy = mCam->backgroundLayerFront2();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(mCam->backgroundLayerBack2(), nullptr);
  EXPECT_NE(copy, mCam->m_FrontLayer);
  EXPECT_EQ(copy->parent(), mCam->gameObject());
  EXPECT_EQ(mCam->backgroundLayerBack2()->parent(), mCam->gameObject());
  EXPECT_EQ(copy->childCount(), 1);
  // A tile is twice the scene's orthographic size of 5. It does not follow the fitted size, which
  // would give about 11.85 on this 900 × 1600 screen.
  EXPECT_FLOAT_EQ(mCam->backgroundSizeY(), 10.0f);
}

TEST_F(GameCameraTest, LayerWithMoveFactorOneStaysInTheWorldUntilItWraps) {
  Load(CameraScene(1, 0, 0.5f, 0));
  Transform& cam = mCam->transform();
  struct Step {
    float cameraY, front, copy;  // world y of the two front tiles
  };
  // Between camera heights 0 and 10 (exclusive) the tiles sit still at world 0 and 10; past 10
  // they jump up a tile, and so on. At exactly 0 the remainder is 0: tiles at -10 and 0.
  const Step steps[] = {{0, -10, 0},   {0.5f, 0, 10},   {3, 0, 10},
                        {9.5f, 0, 10}, {10.5f, 10, 20}, {23, 20, 30}};
  // The last step moves the camera by 12.5, more than one tile. At 23 the copy's local y is -23
  // wrapped into 0 to 10, which is 7, so it stands at world 30 and the original one tile lower at
  // 20.
  for (const Step& s : steps) {
    cam.SetPosition({0, s.cameraY, 0});
    mEngine->Frame(kDt);
    EXPECT_NEAR(FrontWorldY(), s.front, 1e-4f) << "camera at " << s.cameraY;
    EXPECT_NEAR(FrontCopyWorldY(), s.copy, 1e-4f) << "camera at " << s.cameraY;
    // Scrolling may change only the height: the z values from the scene keep the layers in their
    // depth order.
    EXPECT_FLOAT_EQ(mCam->m_FrontLayer->transform().localPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(mCam->m_BackLayer->transform().localPosition().z, 2.0f);
  }
  // The back layer moves half as much: the camera at 3 puts it 1.5 down, wrapped into a tile.
  cam.SetPosition({0, 3, 0});
  mEngine->Frame(kDt);
  // The copy holds the wrapped value, 10 - 1.5 = 8.5, and the original lies one tile below it at
  // -1.5. The camera came down from 23 to get here, so the wrap must work in that direction too.
  EXPECT_NEAR(mCam->m_BackLayer->transform().localPosition().y, 8.5f - 10.0f, 1e-4f);
  EXPECT_NEAR(mCam->backgroundLayerBack2()->transform().localPosition().y, 8.5f, 1e-4f);
}

TEST_F(GameCameraTest, LayersDriftUpWithTimeAndJumpBackByATile) {
  Load(CameraScene(0, 1, 0, 0.5f));
  float expected = 0;
  for (int frame = 1; frame <= 48; ++frame) {  // 12 seconds
    mEngine->Frame(kDt);
    // A quarter second is exact in binary, so the sum has no rounding error to blur the wrap.
    // Frame 39 gives 9.75, and frame 40 reaches 10 and must read 0, with the original at -10.
    expected = std::fmod(static_cast<float>(frame) * kDt, 10.0f);
    ASSERT_NEAR(mCam->backgroundLayerFront2()->transform().localPosition().y, expected, 1e-4f)
        << "frame " << frame;
    ASSERT_NEAR(mCam->m_FrontLayer->transform().localPosition().y, expected - 10.0f, 1e-4f);
  }
  // 12 seconds at a factor of 0.5 is 6, still short of the back layer's first wrap.
  EXPECT_NEAR(mCam->backgroundLayerBack2()->transform().localPosition().y, 6.0f, 1e-4f);
}

TEST_F(GameCameraTest, FollowPlacesTheCameraAboveTheBallAndFeedsTheGradient) {
  Load(CameraScene(1, 1, 0.5f, 0.5f));
  const int lowerBound = Shader::PropertyToID("_LowerBound");
  auto* bg = mCam->m_Renderer;
  struct Case {
    float ballY, gradient;
  };
  // The gradient is minus the ball's place in the level's band of 0 to 10, held within 0 and 1:
  // 2.5 gives -0.25, while -3 and 12 fall outside and give 0 and -1. It comes from the ball's
  // height, not the camera's, which is 4.25 higher.
  for (Case c : {Case{-3, 0}, Case{5, -0.5f}, Case{2.5f, -0.25f}, Case{12, -1}}) {
    UpdateCameraForBall(mCam, 4.25f, c.ballY);
    EXPECT_FLOAT_EQ(mCam->transform().position().y, 4.25f + c.ballY);
    EXPECT_FLOAT_EQ(bg->drawMaterial()->GetFloat(lowerBound), c.gradient) << "ball at " << c.ballY;
  }
  EXPECT_FLOAT_EQ(bg->sharedMaterial->GetFloat(lowerBound), 0.0f)
      << "the shared material is left alone";

  // The last case left -1 on the material. A ball at 5 would write -0.5, so finding -1 shows that
  // nothing was written.
  mCam->m_DynamicBackground = false;
  UpdateCameraForBall(mCam, 4.25f, 5);
  EXPECT_FLOAT_EQ(bg->drawMaterial()->GetFloat(lowerBound), -1.0f)
      << "a static background keeps its value";
  UpdateCameraForBall(nullptr, 4.25f, 5);  // no camera: nothing to move
}

TEST_F(GameCameraTest, ActiveIsClearedWhenTheCameraGoes) {
  Load(CameraScene(1, 1, 0.5f, 0.5f));
  mEngine->Destroy(mCam->gameObject());
  // The check waits for one frame after Destroy, so the test does not depend on the object going
  // at once.
  mEngine->Frame(kDt);
  EXPECT_EQ(GameCamera::Active(), nullptr);
}

}  // namespace

namespace {

TEST(GameCameraTemplate, ShippedCameraLoadsWithBackgroundAndBothLayerTiles) {
  EngineConfig config;
  config.registerTypes = RegisterGameTypes;
  Engine engine(config);
  auto prefab = engine.assets().GetPrefab("Camera");
  ASSERT_NE(prefab, nullptr);
  GameObject* camera = engine.Instantiate(*prefab, {0, 0, 0}, 0);
  ASSERT_NE(camera, nullptr) << engine.log().Errors().front();
  GameCamera* gc = GameCamera::Active();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->gameObject(), camera);
  ASSERT_NE(gc->m_Renderer, nullptr);
  EXPECT_EQ(gc->m_Renderer->sharedMaterial->shader, "background");
  ASSERT_NE(gc->m_FrontLayer, nullptr);
  ASSERT_NE(gc->backgroundLayerFront2(), nullptr);
  // Compared with the original instead of a fixed number, so the template's layer contents can
  // change without breaking this.
  EXPECT_EQ(gc->backgroundLayerFront2()->childCount(), gc->m_FrontLayer->childCount());
  ASSERT_NE(gc->backgroundLayerBack2(), nullptr);
  gc->UpdateGradient(0.5f);
  EXPECT_FLOAT_EQ(gc->m_Renderer->drawMaterial()->GetFloat(Shader::PropertyToID("_LowerBound")),
                  -0.5f);
  // Checked last so that it covers loading, instantiating and the gradient. The streamed message
  // is evaluated only on failure, when the list has a front element.
  EXPECT_TRUE(engine.log().Errors().empty()) << engine.log().Errors().front();
}

}  // namespace

namespace {

TEST_F(GameCameraTest, StartPositionIsOneRadiusAlongTheStartWallBeforeAnyBall) {
  std::string scene = CameraScene(1, 1, 0.5f, 0.5f);
  // A start wall going up from (1, 2), and the level naming it.
  scene.replace(scene.find(R"({"type": "Level", )"), std::string(R"({"type": "Level", )").size(),
                R"({"type": "Level", "m_StartWall": "#start", )");
  // The last "]" closes the objects array, so the wall is appended there and the bracket put back.
  // The level now names an object that comes later in the list, and the reference must still
  // resolve.
  scene.replace(scene.rfind("]"), 1, R"(,
    {"name": "Start", "id": "start", "position": [1, 2, 0], "components": [{"type": "Wall"}],
     "children": [{"name": "Piece", "components": [{"type": "WallPart", "curve": false, "length": 256}]}]}
  ])");
  Load(scene);
  Level* level = Level::Active();
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->m_StartWall, nullptr);
  Vector3 p;
  ASSERT_TRUE(level->m_StartWall->GetInnerPosition(0.1f, 0.1f, p));
  // The wall runs straight up from y 2, so 0.1 along it is 2.1. The camera then goes to 2.1 + 4.25
  // = 6.35, and the gradient is -2.1 / 10 = -0.21.
  EXPECT_NEAR(p.y, 2.1f, 1e-5f);
  SetCameraToStartPos(level, mCam, 0.1f, 4.25f);
  EXPECT_FLOAT_EQ(mCam->transform().position().y, p.y + 4.25f);
  EXPECT_FLOAT_EQ(mCam->m_Renderer->drawMaterial()->GetFloat(Shader::PropertyToID("_LowerBound")),
                  -0.21f);

  level->m_StartWall = nullptr;
  // -7 is far from the 6.35 set above, so a camera that still moved to the start position would be
  // noticed.
  mCam->transform().SetPosition({0, -7, 0});
  SetCameraToStartPos(level, mCam, 0.1f, 4.25f);
  EXPECT_FLOAT_EQ(mCam->transform().position().y, -7.0f) << "no start wall: the camera stays";
  SetCameraToStartPos(nullptr, mCam, 0.1f, 4.25f);
  EXPECT_FLOAT_EQ(mCam->transform().position().y, -7.0f);
}

}  // namespace
