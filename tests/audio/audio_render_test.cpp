// The music and the sound setting heard through the offline output (as --audio-out writes it):
// where the intro and the loop start in the rendered samples, how the fades shape them, and
// what each sound setting lets through.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_settings_button.h"
#include "audio/music_controller.h"
#include "platform/audio/audio.h"
#include "platform/audio/mixer_device.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "session/game_manager_link.h"
#include "support/game_assets.h"
#include "support/wav_file.h"

namespace {

constexpr int kRate = OfflineAudioDevice::kSampleRate;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrame = kRate / 60;  // samples per frame
// The clips hold constant values, so every rendered sample says which one sounds.
constexpr float kIntro = 0.25f;
constexpr float kLoop = -0.5f;
constexpr float kTick = 0.125f;  // the sound effect "Tick", 0.1 s

class StandInManager : public GameManagerLink::Manager {
 public:
  bool GamePaused() const override { return false; }
  void OnGameOver() override {}
  void OnLevelCompleted() override {}
};

class AudioRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 2 s intro (sample count twice the rate) and a 1 s loop.
    game.assets.Write("sounds/intro.wav",
                      WavBytes(std::vector<float>(2 * kRate, kIntro), 1, kRate, 3, 32));
    game.assets.Write("sounds/loop.wav",
                      WavBytes(std::vector<float>(kRate, kLoop), 1, kRate, 3, 32));
    game.assets.Write("prefabs/Music.json", R"({"name": "Music", "components": [
        {"type": "MusicController", "m_IntroAudioSource": "#intro", "m_LoopAudioSource": "#loop"}],
      "children": [
        {"name": "Intro", "id": "intro", "components": [{"type": "AudioSource", "clip": "clip:intro.wav"}]},
        {"name": "Loop", "id": "loop", "components": [{"type": "AudioSource", "clip": "clip:loop.wav", "loop": true}]}]})");
    game.assets.Write("sounds/tick.wav",
                      WavBytes(std::vector<float>(kRate / 10, kTick), 1, kRate, 3, 32));
    game.assets.Write("sounds/bank.json", R"({"sounds": {"Tick": {"clip": "tick.wav"}}})");
    engine = game.StartEngine();
    auto writer = std::make_unique<WavWriter>();
    std::string error;
    ASSERT_TRUE(writer->Open(out / "music.wav", kRate, error)) << error;
    auto device = std::make_unique<OfflineAudioDevice>(engine->log(), std::move(writer));
    offline = device.get();
    engine->audio().SetDevice(std::move(device));
    ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
  }
  void TearDown() override { GameManagerLink::Unregister(manager); }

  MusicController* CreateMusic() {
    auto prefab = engine->assets().GetPrefab("Music");
    EXPECT_NE(prefab, nullptr);
    EXPECT_NE(engine->Instantiate(*prefab, {}, 0.0f), nullptr);
    return MusicController::Instance();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kDt);
  }
  std::vector<float> Rendered() {
    offline->output()->Close();
    std::vector<float> s = ReadRender(out / "music.wav");
    std::vector<float> left;
    for (size_t i = 0; i < s.size(); i += 2) left.push_back(s[i]);
    return left;
  }

  StandInManager manager;  // registered by the tests that run with a game manager
  GameAssets game;
  TempDir out;
  std::unique_ptr<Engine> engine;
  OfflineAudioDevice* offline = nullptr;
};

// The first sample at or after `from` whose value differs from `value`.
size_t ChangeAfter(const std::vector<float>& s, size_t from, float value) {
  while (from < s.size() && s[from] == value) ++from;
  return from;
}

}  // namespace

TEST_F(AudioRender, WithAGameManagerTheLoopStartsWhereTheIntroEndsToTheSample) {
  GameManagerLink::Register(manager);
  MusicController* music = CreateMusic();
  ASSERT_NE(music, nullptr);
  Frames(2);  // Start, then the routine one frame later: the clock then reads one frame
  const double routineClock = 1.0 * kFrame / kRate;
  EXPECT_DOUBLE_EQ(music->introAudioSource()->scheduledTime(), routineClock + double{0.2f});
  EXPECT_DOUBLE_EQ(music->loopAudioSource()->scheduledTime(), routineClock + double{0.2f} + 2.0);
  Frames(200);

  const std::vector<float> s = Rendered();
  const size_t introStart = static_cast<size_t>(std::lround((routineClock + double{0.2f}) * kRate));
  EXPECT_EQ(ChangeAfter(s, 0, 0.0f), introStart);
  EXPECT_EQ(s[introStart], kIntro);
  // The intro's 96000 samples, then the loop with no gap or overlap.
  EXPECT_EQ(ChangeAfter(s, introStart, kIntro), introStart + 2 * kRate);
  EXPECT_EQ(s[introStart + 2 * kRate], kLoop);
  EXPECT_EQ(ChangeAfter(s, introStart + 2 * kRate, kLoop), s.size());  // and it repeats on
}

TEST_F(AudioRender, WithoutAGameManagerOnlyTheLoopPlaysFromOneFrameAfterCreation) {
  MusicController* music = CreateMusic();
  ASSERT_NE(music, nullptr);
  Frames(60);
  EXPECT_LT(music->introAudioSource()->scheduledTime(), 0.0);  // never started
  const std::vector<float> s = Rendered();
  // Created before frame 1; the loop starts in frame 2, at the clock of one frame.
  EXPECT_EQ(ChangeAfter(s, 0, 0.0f), static_cast<size_t>(kFrame));
  EXPECT_EQ(ChangeAfter(s, kFrame, kLoop), s.size());
}

TEST_F(AudioRender, PauseThenResumeAQuarterSecondLaterDipsToHalfAndClimbsBack) {
  CreateMusic();
  Frames(30);
  MusicController::PauseMusic();
  Frames(15);  // 0.25 s at 2 per second: down to 0.5
  MusicController::ResumeMusic();
  Frames(30);
  const std::vector<float> s = Rendered();
  // Each frame's block ramps to the volume of that frame; its last sample shows it.
  auto endOfFrame = [&s](int frame) { return s[static_cast<size_t>(frame * kFrame - 1)] / kLoop; };
  EXPECT_FLOAT_EQ(endOfFrame(30), 1.0f);
  EXPECT_NEAR(endOfFrame(45), 0.5f, 1e-5);
  EXPECT_NEAR(endOfFrame(53), 0.5f + 8.0f / 30.0f, 1e-5);
  EXPECT_FLOAT_EQ(endOfFrame(60), 1.0f);
  float lowest = 1.0f;
  for (size_t i = kFrame; i < s.size(); ++i) lowest = std::min(lowest, s[i] / kLoop);
  EXPECT_NEAR(lowest, 0.5f, 1e-5);
  // Pausing only fades: the loop runs on underneath, never restarting.
  EXPECT_EQ(ChangeAfter(s, 0, 0.0f), static_cast<size_t>(kFrame));
  for (size_t i = kFrame; i < s.size(); ++i) ASSERT_LT(s[i], 0.0f) << i;
}

// The sound button's three states, from the store, with a tick played every 20 frames.
TEST_F(AudioRender, EachSoundSettingLetsThroughWhatItSays) {
  struct Case {
    int stored;
    bool musicHeard, effectsHeard;
  } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}, {7, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("MutedState " + std::to_string(c.stored));
    engine.reset();
    SetUp();
    engine->store().SetInt(AudioSettingsButton::ksMutedStateKey, c.stored);
    CreateMusic();
    engine->CreateObject("Sound")->AddComponent<AudioSettingsButton>();
    Frames(1);  // the button starts: the master volume's change ramps over this first block
    for (int i = 0; i < 6; ++i) {
      engine->services().sfx().Play("Tick");
      Frames(20);
    }
    const std::vector<float> s = Rendered();
    // From 0.6 s on a muted music has faded out; the ticks sound in the first 0.1 s of each
    // 20 frames from the end of frame 1.
    bool music = false, effects = false;
    for (size_t i = kRate * 6 / 10; i < s.size(); ++i) {
      const bool inTick = (i - kFrame) % (20 * kFrame) < static_cast<size_t>(kRate / 10);
      const float rest = s[i] - (inTick && c.effectsHeard ? kTick : 0.0f);
      if (inTick && s[i] != 0.0f && std::fabs(rest) < 1e-6f) effects = true;
      if (std::fabs(rest - kLoop) < 1e-6f) music = true;
      ASSERT_TRUE(std::fabs(rest) < 1e-6f || std::fabs(rest - kLoop) < 1e-6f)
          << "sample " << i << " " << s[i];
    }
    EXPECT_EQ(music, c.musicHeard);
    if (c.effectsHeard && c.musicHeard) {
      // Over the music every tick adds its value.
      EXPECT_FLOAT_EQ(s[kFrame + 2 * 20 * kFrame + 1], kLoop + kTick);
    } else {
      EXPECT_EQ(effects, c.effectsHeard);
    }
    if (c.stored == 2) {
      for (size_t i = kFrame; i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f) << i;
    }
  }
}

TEST_F(AudioRender, ABrokenClipReferenceIsALoadErrorNamingTheFileAndTheField) {
  struct Case {
    const char* clip;
    const char* error;
  } cases[] = {
      {R"("clip:nope.ogg")",
       "components[0].clip (object \"Bad\", type AudioSource): clip sounds/nope.ogg: cannot be "
       "read"},
      {R"("music/loop.ogg")",
       "components[0].clip (object \"Bad\", type AudioSource): expected a clip reference"},
      {R"("clip:bank.json")", "clip sounds/bank.json: unknown sound format \".json\""},
  };
  engine->log().SetEcho(false, false);
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Bad" + std::to_string(n++);  // templates are cached by name
    game.assets.Write("prefabs/" + name + ".json",
                      R"({"name": "Bad", "components": [{"type": "AudioSource", "clip": )" +
                          std::string(c.clip) + "}]}");
    engine->log().Clear();
    auto prefab = engine->assets().GetPrefab(name);
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(engine->Instantiate(*prefab, {}, 0.0f), nullptr);
    const std::vector<std::string> errors = engine->log().Errors();
    ASSERT_FALSE(errors.empty()) << c.clip;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
}
