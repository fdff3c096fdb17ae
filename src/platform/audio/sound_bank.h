// SoundBank: the sound-effect player by id. assets/sounds/bank.json maps each id to a clip
// (relative to assets/sounds), a volume, an optional pitch variation and an optional beat:
//   {"sounds": {"Bounce": {"clip": "sfx/bounce.ogg", "volume": 0.8, "pitchVariation": 0.5},
//               "LoopAccent": {"clip": "sfx/accent.ogg", "volume": 0.5, "beat": 0.5}}}
// pitchVariation: the playback pitch varies at random by up to that many semitones either way
// (from a fixed seed, so runs repeat). beat: seconds; the sound starts on the next point of the
// music's beat grid (Audio::musicStart + k * beat), so it falls in time with the music.
// At most kMaxVoices effects sound at once; a new one stops the oldest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/services/services.h"

class Audio;
class Log;

class SoundBank : public SfxPlayer {
 public:
  static constexpr int kMaxVoices = 8;
  /// Relative to the assets folder.
  static constexpr const char* ksBankFile = "sounds/bank.json";

  struct Entry {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitchVariation = 0.0f;  // semitones either way
    double beat = 0.0;            // seconds; 0: start at once
  };

  /// The bank file is read on the first Play.
  SoundBank(Audio& audio, std::filesystem::path assetsDir, Log& log)
      : mAudio(audio), mAssetsDir(std::move(assetsDir)), mLog(log) {}

  /// Plays the sound `id`. An id the bank does not hold is logged once and plays nothing.
  void Play(const std::string& id) override;

  /// The entry of `id` (loading the bank first), or nullptr.
  const Entry* Find(const std::string& id);
  /// Voices started by this bank that are still sounding or scheduled.
  int playingVoices();

 private:
  void Load();
  bool ReadEntry(const std::string& id, const nlohmann::json& j, Entry& out);
  float NextPitchRate(float semitones);

  Audio& mAudio;
  std::filesystem::path mAssetsDir;
  Log& mLog;
  bool mLoaded = false;
  std::unordered_map<std::string, Entry> mEntries;
  std::unordered_set<std::string> mReportedUnknown;
  std::vector<VoiceId> mVoices;  // oldest first
  uint32_t mRandom = 0x9E3779B9u;
};
