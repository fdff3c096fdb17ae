// What a death and a win give back beyond the rules of play: the view's shake and flash, and a
// vibration, each as the comfort settings allow (reduced motion from the store or the system,
// all sound off).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_types.h"
#include "audio/audio_settings_button.h"
#include "gameplay/comfort.h"
#include "gameplay/player.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/services/services.h"
#include "platform/store/store.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kLevel1 = 1;  // build index of the first level

struct Case {
  const char* name;
  int storedReducedMotion;  // the store's "ReducedMotion"
  bool systemReducedMotion;
  int mutedState;  // the sound button's state: 2 is all sound off
  bool win;        // the attempt ends with a win, else with a death
  bool shakesAndFlashes;
  bool vibrates;
};

class BallFeedback : public ::testing::TestWithParam<Case> {};

TEST_P(BallFeedback, ShakeFlashAndVibrationFollowTheComfortSettings) {
  const Case& c = GetParam();
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  engine.log().SetEcho(false, false);
  auto hostOwned = std::make_unique<HeadlessHost>(engine.log());
  HeadlessHost* host = hostOwned.get();
  host->SetPrefersReducedMotion(c.systemReducedMotion);
  engine.services().SetHost(std::move(hostOwned));
  engine.store().SetInt(Comfort::ksReducedMotionKey, c.storedReducedMotion);
  engine.store().SetInt(AudioSettingsButton::ksMutedStateKey, c.mutedState);
  engine.scenes().LoadSceneImmediate(kLevel1, LoadSceneMode::Single);
  for (int i = 0; i < 90; ++i) engine.Frame(kDt);
  Player* ball = Player::Active();
  ASSERT_TRUE(ball && !ball->dead());
  Camera* camera = Camera::main();
  ASSERT_TRUE(camera);

  const float at = engine.time().time;
  if (c.win)
    ball->Win();
  else
    ball->Die();

  // Sampled over the first 0.1 s: some offset and some flash, or none at all.
  float largestShake = 0.0f, largestFlash = 0.0f;
  for (float t = 0.0f; t < 0.1f; t += 0.004f) {
    largestShake = std::max(largestShake, camera->ShakeOffset(at + t).Magnitude());
    largestFlash = std::max(largestFlash, camera->FlashColor(at + t).a);
  }
  EXPECT_EQ(largestShake > 0.0f, c.shakesAndFlashes);
  EXPECT_EQ(largestFlash > 0.0f, c.shakesAndFlashes);
  // Whatever shakes has settled 0.3 s after the death.
  for (float t = 0.301f; t < 1.0f; t += 0.01f) EXPECT_EQ(camera->ShakeOffset(at + t), Vector2{});
  EXPECT_EQ(host->vibrations().size(), c.vibrates ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, BallFeedback,
    ::testing::Values(Case{"Death", 0, false, 0, false, true, true},
                      Case{"DeathWithMusicOff", 0, false, 1, false, true, true},
                      Case{"DeathWithAllSoundOff", 0, false, 2, false, true, false},
                      Case{"DeathWithReducedMotionInTheStore", 1, false, 0, false, false, false},
                      Case{"DeathWithTheSystemAskingForReducedMotion", 0, true, 0, false, false,
                           false},
                      Case{"Win", 0, false, 0, true, false, true},
                      Case{"WinWithReducedMotion", 1, false, 0, true, false, false}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
