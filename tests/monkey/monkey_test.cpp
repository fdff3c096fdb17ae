// The monkey notices a broken game: each row breaks the shipped game in one way before the
// first frame, and some seed's random play must then fail with the row's message.
#include "monkey/monkey.h"

#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/services/services.h"
#include "platform/ui/selectable.h"
#include "support/temp_dir.h"

namespace {

struct Breakage {
  const char* name;
  std::function<void()> breakGame;
  const char* failure;  // part of the monkey's failure message
};

/// An advert that takes every press and never closes.
class StuckAdvert : public AdService {
 public:
  void Initialize(const std::string&, bool) override { mInitialized = true; }
  bool IsInitialized() const override { return mInitialized; }
  bool IsReady(const std::string&) const override { return mInitialized && !mShowing; }
  void Show(const std::string&) override { mShowing = true; }
  bool IsShowing() const override { return mShowing; }
  bool TakePress() override { return true; }

 private:
  bool mInitialized = false, mShowing = false;
};

// The buttons of a screen of the game manager's that do nothing when pressed.
void DeadButtons(GameObject* GameManager::*screen) {
  std::vector<Button*> buttons;
  (GameManager::Instance()->*screen)->GetComponentsInChildren<Button>(buttons, true);
  for (Button* b : buttons) b->command.clear();
}

}  // namespace

TEST(Monkey, NoticesAGameThatErrsOrSticks) {
  const Breakage rows[] = {
      {"no game-over screen", [] { GameManager::Instance()->m_GameOverMenu = nullptr; },
       "no screen shows"},
      {"no level-completed screen", [] { GameManager::Instance()->m_LevelCompletedMenu = nullptr; },
       "no screen shows"},
      {"an advert that no tap closes",
       [] { Engine::Current().services().SetAds(std::make_unique<StuckAdvert>()); },
       "pressing the advert on MainMenu led nowhere"},
      {"game-over buttons that do nothing", [] { DeadButtons(&GameManager::m_GameOverMenu); },
       "on GameOver led nowhere"},
      {"an error in the log", [] { Debug::LogError("something broke"); },
       "logged an error: something broke"},
  };
  for (const Breakage& row : rows) {
    std::string failure;
    for (uint64_t seed = 1; seed <= 4 && failure.empty(); ++seed) {
      TempDir data;
      MonkeyOptions options;
      options.seed = seed;
      options.frames = 6000;
      options.dataDir = data.path();
      options.afterStart = row.breakGame;
      failure = RunMonkey(options).failure;
    }
    EXPECT_NE(failure.find(row.failure), std::string::npos) << row.name << ": " << failure;
  }
}
