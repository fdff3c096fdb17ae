/*
 * Plays sounds named in a JSON bank through an offline audio device and checks the voice count,
 * the logged errors or the rendered samples. The fixture constructs the bank before its file
 * exists, and the tests write the file afterwards, so the bank must read it no earlier than the
 * first Play or Find. Tests advance time with audio.EndFrame, one output frame per millisecond, so
 * an expected sample position can be worked out by hand.
 */
#include "platform/audio/sound_bank.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/audio/mixer_device.h"
#include "platform/core/log.h"
#include "support/temp_dir.h"
#include "support/wav_file.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// An assets folder with a bank of short clips at 1 kHz on an output at 1 kHz, so times are
// whole frames.
class Bank : public ::testing::Test {
 protected:
  void SetUp() override {
    // 100 samples at 1000 Hz last 0.1 s. The level is a constant 0.5, so a rendered frame tells by
    // its value whether the clip is sounding.
    assets.Write("sounds/tick.wav", WavBytes(std::vector<float>(100, 0.5f), 1, 1000, 3, 32));
    audio.SetDevice(std::make_unique<OfflineAudioDevice>(log, nullptr, 1000));
  }
  void WriteBank(const std::string& sounds) {
    assets.Write("sounds/bank.json", R"({"sounds": {)" + sounds + "}}");
  }
  // Members are built in this order. The audio needs the folder and the log, and the bank needs
  // the audio, so reordering them would pass on members that are not built yet.
  TempDir assets;
  Log log;
  Audio audio{assets / "sounds", log};
  SoundBank bank{audio, assets.path(), log};
};

}  // namespace

TEST_F(Bank, AnUnknownIdIsReportedOnceAndPlaysNothing) {
  WriteBank(R"("Tick": {"clip": "tick.wav"})");
  // Errors are still collected with the echo off, which the check on log.Errors() depends on.
  log.SetEcho(false, false);
  bank.Play("Nope");
  bank.Play("Nope");
  bank.Play("Other");
  EXPECT_EQ(bank.playingVoices(), 0);
  // ElementsAre fixes both count and order: the second "Nope" adds nothing, while "Other" gets a
  // message of its own.
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("no sound \"Nope\" in sounds/bank.json"),
                                        HasSubstr("no sound \"Other\"")));
  bank.Play("Tick");
  EXPECT_EQ(bank.playingVoices(), 1);
}

TEST_F(Bank, AtTheVoiceLimitTheOldestEffectGivesWay) {
  WriteBank(R"("Tick": {"clip": "tick.wav", "volume": 0.5})");
  // One turn advances 0.005 s, so a 0.1 s clip needs 20 turns to end by itself. The three extra
  // plays must leave the count at the limit.
  for (int i = 0; i < SoundBank::kMaxVoices + 3; ++i) {
    bank.Play("Tick");
    EXPECT_EQ(bank.playingVoices(), std::min(i + 1, SoundBank::kMaxVoices));
    audio.EndFrame(0.005);
  }
  audio.EndFrame(0.1);  // every clip has ended
  EXPECT_EQ(bank.playingVoices(), 0);
}

TEST_F(Bank, BeatSoundsStartOnTheMusicGridAndOthersAtOnce) {
  TempDir out;
  auto writer = std::make_unique<WavWriter>();
  std::string error;
  ASSERT_TRUE(writer->Open(out / "bank.wav", 1000, error)) << error;
  auto device = std::make_unique<OfflineAudioDevice>(log, std::move(writer), 1000);
  // The audio takes ownership of the device below, so this plain pointer is kept to reach the
  // writer later.
  OfflineAudioDevice* offline = device.get();
  audio.SetDevice(std::move(device));
  WriteBank(R"("Accent": {"clip": "tick.wav", "beat": 0.5}, "Tick": {"clip": "tick.wav"})");

  // With a beat of 0.5 s the grid points are 0.2, 0.7, 1.2 and so on.
  audio.SetMusicStart(0.2);
  audio.EndFrame(1.0);  // the clock at 1.0 s: the grid's next point is 1.2 s
  bank.Play("Accent");
  bank.Play("Tick");
  audio.EndFrame(1.0);
  // The file is closed before it is read back, so that the whole render is in it.
  offline->output()->Close();

  const std::vector<float> s = ReadRender(out / "bank.wav");
  // Two EndFrame calls of 1 s at 1000 Hz give 2000 frames of two samples each; the helper below
  // reads the first sample of a frame.
  ASSERT_EQ(s.size(), 2000u * 2);
  auto at = [&s](int frame) { return s[static_cast<size_t>(frame) * 2]; };
  EXPECT_EQ(at(999), 0.0f);
  EXPECT_EQ(at(1000), 0.5f);  // the tick, at once
  EXPECT_EQ(at(1099), 0.5f);
  EXPECT_EQ(at(1100), 0.0f);
  EXPECT_EQ(at(1199), 0.0f);
  EXPECT_EQ(at(1200), 0.5f);  // the accent, on the grid
  EXPECT_EQ(at(1300), 0.0f);
}

TEST_F(Bank, BrokenEntriesAreNamedByFileAndPathAndTheRestPlay) {
  // Only "Tick" is valid, with its variation at 1. Each other entry breaks one rule, so each error
  // can be traced to one cause.
  WriteBank(R"("Tick": {"clip": "tick.wav", "pitchVariation": 1},
               "Loud": {"clip": "tick.wav", "volume": 2},
               "Typo": {"clip": "tick.wav", "volum": 1},
               "Gone": {"clip": "gone.ogg"},
               "Bare": {"volume": 1},
               "Word": "tick.wav")");
  log.SetEcho(false, false);
  ASSERT_NE(bank.Find("Tick"), nullptr);
  EXPECT_EQ(bank.Find("Tick")->pitchVariation, 1.0f);
  for (const char* id : {"Loud", "Typo", "Gone", "Bare", "Word"})
    EXPECT_EQ(bank.Find(id), nullptr) << id;
  // The order is left open but the count is not: the failed Find calls must add no messages to
  // these five.
  EXPECT_THAT(
      log.Errors(),
      testing::UnorderedElementsAre(
          HasSubstr("sounds/bank.json: sounds.Loud.volume: expected a number from 0 to 1, got 2"),
          HasSubstr("sounds/bank.json: sounds.Typo.volum: unknown field"),
          HasSubstr("sounds/bank.json: sounds.Gone.clip: sounds/gone.ogg: cannot be read"),
          HasSubstr("sounds/bank.json: sounds.Bare.clip: missing"),
          HasSubstr("sounds/bank.json: sounds.Word: expected an object, got string")));
}

TEST_F(Bank, AMissingOrUnreadableBankIsOneErrorAndSilence) {
  log.SetEcho(false, false);
  bank.Play("Tick");
  bank.Play("Tick");
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("sounds/bank.json is missing"),
                                        HasSubstr("no sound \"Tick\"")));
  // A second bank starts with nothing loaded, so it reads the broken text written on the next
  // line.
  SoundBank broken{audio, assets.path(), log};
  assets.Write("sounds/bank.json", "{\"sounds\": [");
  log.Clear();
  broken.Play("Tick");
  EXPECT_THAT(log.Errors()[0], HasSubstr("sounds/bank.json: line 1"));
}

// A clip name is a file of assets/sounds, held to the rules of every other asset reference: a
// file outside the folder (here a readable clip beside it) is never opened, and the error says
// why in the words a template reference gets.
TEST_F(Bank, ClipsOutsideTheSoundsFolderAreRefusedAsTemplatesAre) {
  assets.Write("outside.wav", WavBytes(std::vector<float>(100, 0.5f), 1, 1000, 3, 32));
  // This path leads to a clip that exists and could be decoded, so a refusal must come from the
  // location and not from a failed read.
  const std::string outside = (assets / "outside.wav").string();
  const struct {
    const char* id;
    std::string clip;
  } cases[] = {
      {"Absolute", outside},
      {"Up", "../outside.wav"},
      {"DownAndUp", "sfx/../../outside.wav"},
      {"Backslash", "..\\\\outside.wav"},
      {"Passwd", "/etc/passwd"},
      {"Empty", ""},
  };
  std::string sounds = R"("Tick": {"clip": "tick.wav"})";
  for (const auto& c : cases)
    sounds += std::string(", \"") + c.id + "\": {\"clip\": \"" + c.clip + "\"}";
  WriteBank(sounds);
  log.SetEcho(false, false);
  EXPECT_NE(bank.Find("Tick"), nullptr);  // the rest of the bank still plays
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(bank.Find(c.id), nullptr);
    std::string clip = c.clip;
    // The table holds two backslashes, which JSON reads as one escaped backslash. The error quotes
    // the decoded name, so the expected text has just one.
    if (clip.find('\\') != std::string::npos) clip = "..\\outside.wav";
    EXPECT_TRUE(log.Contains(std::string("sounds/bank.json: sounds.") + c.id + ".clip: \"" + clip +
                             "\" names a file outside the assets folder"))
        << testing::PrintToString(log.Errors());
  }
  EXPECT_FALSE(log.Contains("cannot be read"));  // nothing outside was even tried
}
