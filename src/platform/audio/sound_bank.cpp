/*
 * Plays sound effects by id, from entries read out of a JSON bank on the first lookup. Play finds
 * the entry, makes room under the voice limit, works out a start time and a pitch rate, then hands
 * the clip to the output device and remembers the voice. Loading reports faults to the log and not
 * to the caller, so an id whose entry failed to load is handled like an unknown one.
 */
#include "platform/audio/sound_bank.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"

namespace {

std::string TypeOf(const nlohmann::json& j) {
  return j.type_name();
}

}  // namespace

void SoundBank::Load() {
  // Set before any reading, so a failed load is not tried again and the bank stays empty.
  mLoaded = true;
  const std::filesystem::path file = mAssetsDir / ksBankFile;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    mLog.ContentError(std::string("AUDIO: ") + ksBankFile +
                      " is missing: sound effects are silent");
    return;
  }
  std::string why;
  const std::optional<std::string> text = ReadWholeFile(file, &why);
  if (!text) {
    mLog.Error(std::string("LOAD: ") + ksBankFile + ": " + why);
    return;
  }
  std::string error;
  auto doc = Assets::ParseJson(*text, error);
  if (!doc) {
    mLog.Error(std::string("LOAD: ") + ksBankFile + ": " + error);
    return;
  }
  const nlohmann::json* sounds =
      doc->is_object() && doc->contains("sounds") ? &(*doc)["sounds"] : nullptr;
  if (!sounds || !sounds->is_object()) {
    mLog.Error(std::string("LOAD: ") + ksBankFile +
               ": sounds: expected an object of sound ids, got " +
               (sounds ? TypeOf(*sounds) : "nothing"));
    return;
  }
  // A broken entry is reported and left out; the others still play.
  for (const auto& [id, j] : sounds->items()) {
    Entry entry;
    if (ReadEntry(id, j, entry)) mEntries.emplace(id, std::move(entry));
  }
}

// Fills `out` key by key and returns false at the first fault, leaving it half filled, so the
// caller must drop it. Only the clip is required; the other fields keep their defaults.
bool SoundBank::ReadEntry(const std::string& id, const nlohmann::json& j, Entry& out) {
  const std::string where = std::string("LOAD: ") + ksBankFile + ": sounds." + id;
  if (!j.is_object()) {
    mLog.Error(where + ": expected an object, got " + TypeOf(j));
    return false;
  }
  for (const auto& [key, value] : j.items()) {
    if (key == "clip") {
      if (!value.is_string()) {
        mLog.Error(where + ".clip: expected a file under assets/sounds, got " + TypeOf(value));
        return false;
      }
      // A file of assets/sounds, named as templates are: never one outside the folder.
      if (!IsNameInsideAssets(value.get<std::string>())) {
        mLog.Error(where + ".clip: \"" + value.get<std::string>() +
                   "\" names a file outside the assets folder");
        return false;
      }
      std::string error;
      out.clip = mAudio.LoadClip(value.get<std::string>(), error);
      if (!out.clip) {
        mLog.Error(where + ".clip: sounds/" + value.get<std::string>() + ": " + error);
        return false;
      }
    } else if (key == "volume" || key == "pitchVariation" || key == "beat") {
      const bool ok = value.is_number() && value.get<double>() >= 0.0 &&
                      (key != "volume" || value.get<double>() <= 1.0);
      if (!ok) {
        mLog.Error(where + "." + key + ": expected a number" +
                   (key == "volume" ? " from 0 to 1" : " of at least 0") + ", got " +
                   (value.is_number() ? value.dump() : TypeOf(value)));
        return false;
      }
      if (key == "volume") out.volume = value.get<float>();
      if (key == "pitchVariation") out.pitchVariation = value.get<float>();
      if (key == "beat") out.beat = value.get<double>();
    } else {
      mLog.Error(where + "." + key + ": unknown field (clip, volume, pitchVariation, beat)");
      return false;
    }
  }
  if (!out.clip) {
    mLog.Error(where + ".clip: missing");
    return false;
  }
  return true;
}

const SoundBank::Entry* SoundBank::Find(const std::string& id) {
  if (!mLoaded) Load();
  // mEntries does not change after the one load, so the returned pointer stays valid as long as
  // the bank.
  auto it = mEntries.find(id);
  return it == mEntries.end() ? nullptr : &it->second;
}

// A playback rate 2^(u * semitones / 12) with u uniform in [-1, 1], from a fixed-seed
// generator (xorshift32), so the same run sounds the same.
float SoundBank::NextPitchRate(float semitones) {
  // Returns before the generator moves, so sounds without variation do not shift the pitches of
  // later ones. With 12 semitones, u = 1 gives rate 2 and u = -1 gives 0.5.
  if (semitones <= 0.0f) return 1.0f;
  mRandom ^= mRandom << 13;
  mRandom ^= mRandom >> 17;
  mRandom ^= mRandom << 5;
  const float u = static_cast<float>(mRandom) / 4294967295.0f * 2.0f - 1.0f;
  return std::exp2(u * semitones / 12.0f);
}

int SoundBank::playingVoices() {
  AudioDevice& device = mAudio.device();
  // erase_if keeps the order of the rest, so the front is still the oldest voice.
  std::erase_if(mVoices, [&device](VoiceId v) { return !device.IsPlaying(v); });
  return static_cast<int>(mVoices.size());
}

void SoundBank::Play(const std::string& id) {
  const Entry* entry = Find(id);
  if (!entry) {
    if (mReportedUnknown.insert(id).second)
      mLog.ContentError("AUDIO: no sound \"" + id + "\" in " + ksBankFile + "; it plays nothing");
    return;
  }
  AudioDevice& device = mAudio.device();
  // The voice limit: the oldest effect gives way.
  if (playingVoices() >= kMaxVoices) {
    device.Stop(mVoices.front());
    mVoices.erase(mVoices.begin());
  }
  double when = kStartNow;
  // With origin 10, beat 0.5 and now 10.7, 0.7 / 0.5 = 1.4 rounds up to 2 and the start is 11.0.
  // Before the origin the grid runs backwards: now 9.2 gives -1.6, rounded up to -1, so 9.5.
  if (entry->beat > 0.0) {
    const double now = mAudio.dspTime();
    const double origin = mAudio.musicStart();
    // The first grid point at or after now (a hair of rounding counts as on it).
    when = origin + std::ceil((now - origin) / entry->beat - 1e-9) * entry->beat;
    // The 1e-9 allowance can pick a point just before now; that start moves up to now.
    if (when < now) when = now;
  }
  const VoiceId voice =
      device.Play(*entry->clip, when, false, entry->volume, NextPitchRate(entry->pitchVariation));
  // A start the output refused is not counted, though the oldest effect may already have been
  // stopped for it.
  if (voice != kNoVoice) mVoices.push_back(voice);
}
