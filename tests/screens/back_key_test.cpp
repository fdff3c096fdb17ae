#include <gtest/gtest.h>

#include <functional>

#include "platform/engine.h"
#include "screens/global_back_key_handler.h"
#include "support/service_recorders.h"
#include "support/temp_dir.h"

namespace {

/// Runs `onUpdate` in its Update, as a screen's handler does.
class UpdateProbe : public Component {
 public:
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

class BackKey : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("empty.json", R"({"name": "empty", "objects": []})");
    ASSERT_NE(engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single), nullptr);
  }
  /// One frame; the back key goes down in it when `press` is set.
  void Frame(bool press) {
    engine.input().BeginFrame();
    if (press) engine.input().KeyDown(KeyCode::Escape);
    engine.Frame(1.0f / 60.0f);
    if (press) engine.input().KeyUp(KeyCode::Escape);
  }
  GlobalBackKeyHandler* AddGlobal(const char* name) {
    return engine.CreateObject(name)->AddComponent<GlobalBackKeyHandler>();
  }
  /// A screen that claims every back press in its Update, as an open dialog does.
  GameObject* AddClaimingScreen() {
    auto* probe = engine.CreateObject("Screen")->AddComponent<UpdateProbe>();
    probe->onUpdate = [] { GlobalBackKeyHandler::BackKeyHandled(); };
    return probe->gameObject();
  }

  TempDir dir;
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  ServiceRecorders services{engine};
};

TEST_F(BackKey, AnUnclaimedPressMovesTheApplicationToTheBackground) {
  AddGlobal("Back");
  Frame(false);
  EXPECT_EQ(services.host->movedToBack, 0);
  Frame(true);
  EXPECT_EQ(services.host->movedToBack, 1);
  Frame(false);  // the key is held, not pressed again
  EXPECT_EQ(services.host->movedToBack, 1);
}

TEST_F(BackKey, AScreenThatClaimsThePressKeepsTheApplicationInFront) {
  AddGlobal("Back");
  GameObject* screen = AddClaimingScreen();
  Frame(true);
  EXPECT_EQ(services.host->movedToBack, 0);
  // The claim lasts one frame: with the screen gone, the next press acts.
  screen->SetActive(false);
  Frame(true);
  EXPECT_EQ(services.host->movedToBack, 1);
}

// Without a window to hand the request to (a headless run), moving to the background is only
// written to the log.
TEST(BackKeyHeadless, AnUnclaimedPressOnlyLogsWhereNoWindowCanMove) {
  TempDir dir;
  dir.Write("empty.json", R"({"name": "empty", "objects": []})");
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  engine.log().SetEcho(false, false);
  ASSERT_NE(engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single), nullptr);
  engine.CreateObject("Back")->AddComponent<GlobalBackKeyHandler>();
  engine.input().BeginFrame();
  engine.input().KeyDown(KeyCode::Escape);
  engine.Frame(1.0f / 60.0f);
  EXPECT_TRUE(engine.log().Contains("Would move to background now"));
}

TEST_F(BackKey, WithoutAGlobalHandlerNothingHappens) {
  GlobalBackKeyHandler::BackKeyHandled();  // no handler to claim on: harmless
  Frame(true);
  EXPECT_EQ(services.host->movedToBack, 0);
  EXPECT_EQ(GlobalBackKeyHandler::Instance(), nullptr);
}

TEST_F(BackKey, TheFirstHandlerStaysTheOneAndALaterOneIsInert) {
  GlobalBackKeyHandler* first = AddGlobal("First");
  GlobalBackKeyHandler* second = AddGlobal("Second");
  EXPECT_EQ(GlobalBackKeyHandler::Instance(), first);
  ASSERT_FALSE(second->destroyed());
  // A claimed press stays claimed: the second handler does not act on it.
  GameObject* screen = AddClaimingScreen();
  Frame(true);
  EXPECT_EQ(services.host->movedToBack, 0);
  // An unclaimed press moves the application once, not once per handler.
  screen->SetActive(false);
  Frame(true);
  EXPECT_EQ(services.host->movedToBack, 1);

  engine.Destroy(first->gameObject());
  Frame(false);
  EXPECT_EQ(GlobalBackKeyHandler::Instance(), nullptr);
}

}  // namespace
