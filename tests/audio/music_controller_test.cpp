/*
 * Steps a MusicController through frames of known length and checks how its volume moves toward a
 * target: 0 while the music is paused or muted, 1 otherwise. Tests steer it mostly through static
 * functions, which act on the controller that Instance() returns, and then read the volume. The
 * later tests are about that instance: a second controller gives way, one made from a prefab takes
 * its authored values, and without a controller the functions do nothing.
 */
#include "audio/music_controller.h"

#include <gtest/gtest.h>

#include "platform/scene/assets.h"
#include "support/game_assets.h"

namespace {

// Frames of 1/8 s: every volume below is exact in binary floating point.
constexpr float kDt = 0.125f;

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
    music = engine->CreateObject("MusicController")->AddComponent<MusicController>();
  }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  GameAssets game;
  std::unique_ptr<Engine> engine = game.StartEngine();
  MusicController* music = nullptr;
};

}  // namespace

TEST_F(Music, PauseAndResumeFadeAtTheFadeRate) {
  ASSERT_EQ(MusicController::Instance(), music);
  EXPECT_EQ(music->currentVolume(), 1.0f);

  struct Step {
    void (*action)();
    int frames;
    float volume;
  };
  // The rows run on from one another. A frame moves the volume by 0.125 × 2 = 0.25, so the last
  // pause gets from 1 to 0 in four frames and the other four check that it stops there.
  const Step steps[] = {
      {MusicController::PauseMusic, 2, 0.5f},  // 0.25 s at 2 per second
      {MusicController::ResumeMusic, 1, 0.75f},
      {nullptr, 1, 1.0f},
      {nullptr, 4, 1.0f},  // at the target: unchanged
      {MusicController::PauseMusic, 8, 0.0f},
  };
  for (const Step& s : steps) {
    if (s.action) s.action();
    Frames(s.frames);
    EXPECT_EQ(music->currentVolume(), s.volume);
  }
}

TEST_F(Music, MuteWhilePausedKeepsSilenceUntilResumedAndUnmuted) {
  MusicController::PauseMusic();
  Frames(4);
  EXPECT_EQ(music->currentVolume(), 0.0f);
  // Pause and mute are separate conditions: lifting one must not bring the music back while the
  // other holds.
  MusicController::SetMuted(true);
  EXPECT_TRUE(MusicController::IsMuted());
  MusicController::SetMuted(false);
  Frames(4);
  EXPECT_EQ(music->currentVolume(), 0.0f);  // still paused
  MusicController::SetMuted(true);
  MusicController::ResumeMusic();
  Frames(4);
  EXPECT_EQ(music->currentVolume(), 0.0f);  // now muted
  MusicController::SetMuted(false);
  Frames(1);
  EXPECT_EQ(music->currentVolume(), 0.25f);
}

TEST_F(Music, LongGapMovesStraightToTheTargetNeverPast) {
  MusicController::PauseMusic();
  // At 2 per second, 30 s would move the volume by 60, so the step has to be cut off at the
  // target.
  Frames(1, 30.0f);  // the program was suspended
  EXPECT_EQ(music->currentVolume(), 0.0f);
  MusicController::ResumeMusic();
  Frames(1, 30.0f);
  EXPECT_EQ(music->currentVolume(), 1.0f);
}

TEST_F(Music, SecondControllerRemovesItselfAndTheFirstPlaysOn) {
  MusicController::PauseMusic();
  Frames(1);
  GameObject* second = engine->CreateObject("MusicController 2");
  second->AddComponent<MusicController>();
  // Checked before another frame runs: the second controller's object is already marked when
  // AddComponent returns.
  EXPECT_TRUE(second->destroyed());
  Frames(1);
  EXPECT_EQ(MusicController::Instance(), music);
  EXPECT_EQ(music->currentVolume(), 0.5f);
  EXPECT_TRUE(music->musicPaused());
}

TEST_F(Music, AuthoredPausedStartsSilentAndCreationUnmutes) {
  game.assets.Write("prefabs/Music.json", R"({"name": "Music", "components": [
      {"type": "MusicController", "m_MusicPaused": true, "m_VolumeFadeRate": 4}]})");
  // The fixture's controller has to go first, or the one from the prefab would be the second and
  // remove itself.
  engine->Destroy(music->gameObject());
  Frames(1);
  ASSERT_EQ(MusicController::Instance(), nullptr);
  auto prefab = engine->assets().GetPrefab("Music");
  ASSERT_NE(prefab, nullptr);
  ASSERT_NE(engine->Instantiate(*prefab, {}, 0.0f), nullptr);
  MusicController* paused = MusicController::Instance();
  ASSERT_NE(paused, nullptr);
  EXPECT_EQ(paused->currentVolume(), 0.0f);
  EXPECT_FALSE(paused->musicMuted());
  MusicController::ResumeMusic();
  Frames(1);
  EXPECT_EQ(paused->currentVolume(), 0.5f);  // 4 per second
}

// Uses no fixture, because the fixture would create a controller.
TEST(MusicStatics, DoNothingWithoutAController) {
  GameAssets game;
  auto engine = game.StartEngine();
  ASSERT_EQ(MusicController::Instance(), nullptr);
  MusicController::PauseMusic();
  MusicController::ResumeMusic();
  MusicController::SetMuted(true);
  EXPECT_FALSE(MusicController::IsMuted());
}
