/*
 * Checks a button that moves a stored mute state through 0, 1 and 2 and applies it to the master
 * volume, the music controller and its own icon. The fixture starts an engine with a music
 * controller. A test that needs a stored value puts it under MutedState before creating the
 * button, then clicks and reads the results back from the store, the audio service and the
 * controller.
 */
#include "audio/audio_settings_button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/music_controller.h"
#include "platform/audio/audio.h"
#include "platform/store/store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "support/game_assets.h"

namespace {

using Icon = AudioSettingsButton::Icon;

class SoundButton : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests can rely on music being
    // set.
    ASSERT_NE(engine->scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
    music = engine->CreateObject("MusicController")->AddComponent<MusicController>();
  }
  // Runs one frame before returning, so the stored state is already applied when the caller looks.
  // A stored value must be set before this call.
  AudioSettingsButton* StartButton() {
    auto* b = engine->CreateObject("Sound")->AddComponent<AudioSettingsButton>();
    engine->Frame(1.0f / 60.0f);
    return b;
  }
  // The default of -1 lies outside the states 0 to 2, which tells a missing key from a stored 0.
  int Stored() { return engine->store().GetInt("MutedState", -1); }

  // Declared before the engine that is started from it: members are destroyed in reverse order, so
  // the assets outlive the engine.
  GameAssets game;
  std::unique_ptr<Engine> engine = game.StartEngine();
  MusicController* music = nullptr;
};

}  // namespace

TEST_F(SoundButton, FirstRunIsEverythingOn) {
  AudioSettingsButton* button = StartButton();
  EXPECT_EQ(button->mutedState(), 0);
  EXPECT_EQ(engine->audio().masterVolume(), 1.0f);
  EXPECT_FALSE(music->musicMuted());
  EXPECT_EQ(button->icon(), Icon::SoundOn);
  EXPECT_EQ(Stored(), -1);  // reading stores nothing
}

TEST_F(SoundButton, ClicksCycleThroughTheStatesStoreEachAndReturnToZero) {
  AudioSettingsButton* button = StartButton();
  struct Step {
    int state;
    float master;
    bool musicMuted;
    Icon icon;
  };
  // The order matters, as each click starts from the state the last one left: 1 mutes only the
  // music, 2 also takes the master to 0, and the third click wraps round to 0.
  const Step steps[] = {{1, 1.0f, true, Icon::MusicOff},
                        {2, 0.0f, true, Icon::SoundOff},
                        {0, 1.0f, false, Icon::SoundOn}};
  for (const Step& s : steps) {
    button->OnClick();
    EXPECT_EQ(button->mutedState(), s.state);
    EXPECT_EQ(Stored(), s.state);
    EXPECT_EQ(engine->audio().masterVolume(), s.master);  // at once
    EXPECT_EQ(music->musicMuted(), s.musicMuted);
    EXPECT_EQ(button->icon(), s.icon);
  }
  // Each click was written to the store's file, so the next run starts from it.
  Store reread(engine->store().file(), engine->log());
  EXPECT_EQ(reread.GetInt("MutedState", -1), 0);
}

TEST_F(SoundButton, FromAllOffAClickRestoresTheMasterAtOnceAndFadesTheMusicIn) {
  engine->store().SetInt("MutedState", 2);
  AudioSettingsButton* button = StartButton();
  // A full second of frames lets the music settle at silence, so the volume read later comes from
  // the fade alone.
  for (int i = 0; i < 60; ++i) engine->Frame(1.0f / 60.0f);
  EXPECT_EQ(music->currentVolume(), 0.0f);
  button->OnClick();
  EXPECT_EQ(engine->audio().masterVolume(), 1.0f);
  engine->Frame(0.125f);
  // One frame of 0.125 s lifts the music from 0 to 0.25, a rate of 2 per second. Both numbers are
  // exact in binary, so comparing floats for equality works.
  EXPECT_EQ(music->currentVolume(), 0.25f);
}

TEST_F(SoundButton, StoredValuesApplyWithoutAClickAndUnknownOnesBehaveAsZero) {
  // Values outside 0 to 2 act as 0, so a click moves them to 1. A plain remainder would fail here:
  // 4 would act as 1 and move to 2, and -1 plus one would give 0. Adding one to the largest int
  // would overflow.
  struct Case {
    int stored;
    float master;
    bool musicMuted;
    Icon icon;
    int afterClick;  // the state a click then moves to and stores
  } cases[] = {{1, 1.0f, true, Icon::MusicOff, 2},
               {2, 0.0f, true, Icon::SoundOff, 0},
               {3, 1.0f, false, Icon::SoundOn, 1},
               {4, 1.0f, false, Icon::SoundOn, 1},
               {-1, 1.0f, false, Icon::SoundOn, 1},
               {-4, 1.0f, false, Icon::SoundOn, 1},
               {2147483647, 1.0f, false, Icon::SoundOn, 1},
               {-2147483647 - 1, 1.0f, false, Icon::SoundOn, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The cases share one engine. Without this reset, the click from 1 to 2 would leave the volume
    // and music just as the next case expects them, before its button had done anything.
    music->SetMusicMuted(false);
    engine->audio().SetMasterVolume(1.0f);
    engine->store().SetInt("MutedState", c.stored);
    AudioSettingsButton* button = StartButton();
    EXPECT_EQ(engine->audio().masterVolume(), c.master);
    EXPECT_EQ(music->musicMuted(), c.musicMuted);
    EXPECT_EQ(button->icon(), c.icon);
    EXPECT_EQ(Stored(), c.stored) << "reading rewrites nothing";
    button->OnClick();
    EXPECT_EQ(button->mutedState(), c.afterClick);
    EXPECT_EQ(Stored(), c.afterClick);
  }
}

TEST_F(SoundButton, WithoutAMusicControllerTheMasterAndIconStillApply) {
  engine->Destroy(music->gameObject());
  // The frame lets the destruction finish, so no controller is found when the button starts. The
  // music pointer must not be used from here on.
  engine->Frame(1.0f / 60.0f);
  ASSERT_EQ(MusicController::Instance(), nullptr);
  engine->store().SetInt("MutedState", 2);
  AudioSettingsButton* button = StartButton();
  EXPECT_EQ(engine->audio().masterVolume(), 0.0f);
  EXPECT_EQ(button->icon(), Icon::SoundOff);
}

// As authored on the main menu: the button's own clicks cycle the state, and its image shows
// the state's picture.
TEST_F(SoundButton, TheButtonsClicksCycleAndItsImageShowsTheIcon) {
  for (const char* name : {"sound_on", "music_off", "sound_off"}) {
    const auto picture =
        std::filesystem::path(INNERLINE_ASSETS_DIR) / "pictures" / (std::string(name) + ".png");
    // Binary mode keeps the PNG bytes unchanged on platforms that translate line endings.
    std::ifstream in(picture, std::ios::binary);
    game.assets.Write(
        std::string("pictures/") + name + ".png",
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  // The reference #sound names this object's own id, so the button drives the Image beside it.
  game.assets.Write("prefabs/Sound.json", R"({"name": "Sound", "id": "sound", "components": [
      {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
      {"type": "AudioSettingsButton", "m_ButtonImage": "#sound", "m_SoundOn": "picture:sound_on",
       "m_MusicOff": "picture:music_off", "m_SoundOff": "picture:sound_off"}]})");
  auto prefab = engine->assets().GetPrefab("Sound");
  ASSERT_NE(prefab, nullptr);
  GameObject* object = engine->Instantiate(*prefab, {}, 0.0f);
  ASSERT_NE(object, nullptr);
  engine->Frame(1.0f / 60.0f);
  auto* image = object->GetComponent<Image>();
  auto* button = object->GetComponent<Button>();
  auto* sound = object->GetComponent<AudioSettingsButton>();
  ASSERT_TRUE(image && button && sound);
  ASSERT_NE(image->picture, nullptr);
  EXPECT_EQ(image->picture->name, "sound_on");

  // Starts at music_off because the first frame already showed sound_on for the empty store; the
  // third click comes back to it.
  const char* const shown[] = {"music_off", "sound_off", "sound_on"};
  for (const char* name : shown) {
    // Clicks the Button component rather than calling OnClick. The prefab lists no click handler,
    // so this passes only if the two components are connected in code.
    button->Click();
    EXPECT_EQ(image->picture->name, name);
    EXPECT_EQ(sound->iconPicture(), image->picture.get());
  }
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(engine->audio().masterVolume(), 1.0f);
}
