// The engine's audio: the output device, the clips loaded from assets/sounds (decoded once and
// kept until the output closes), the master volume of all game audio, and suspending the output
// while the app is away.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"

class Log;

class Audio {
 public:
  /// Starts on the silent offline output, whose clock advances with the frame time.
  Audio(std::filesystem::path soundsDir, Log& log);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /// Replaces the output; call before any clip is loaded (clips are prepared for the output
  /// they were loaded on). Logs the output's description.
  void SetDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *mDevice; }

  /// Seconds on the audio clock, double precision.
  double dspTime() const { return mDevice->Clock(); }

  /// The clip at `name`, relative to assets/sounds ("music/loop.ogg"): decoded on first use
  /// and cached. nullptr with `error` set when the file is missing or broken.
  std::shared_ptr<const AudioClip> LoadClip(const std::string& name, std::string& error);

  /// The volume of all game audio, effects and music alike, 0 to 1; changes at once.
  float masterVolume() const { return mMasterVolume; }
  void SetMasterVolume(float volume);

  /// Stops the output and its clock (the app went to the background) and starts it again.
  void Suspend();
  void Resume();
  bool suspended() const { return mSuspended; }

  /// Where the music's beat grid starts on the audio clock (its first downbeat); effects that
  /// ask for it start on the grid (see SoundBank).
  double musicStart() const { return mMusicStart; }
  void SetMusicStart(double time) { mMusicStart = time; }

  /// After every frame, with its real seconds.
  void EndFrame(double realSeconds) { mDevice->Advance(realSeconds); }

 private:
  std::filesystem::path mSoundsDir;
  Log& mLog;
  std::unique_ptr<AudioDevice> mDevice;
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> mClips;
  float mMasterVolume = 1.0f;
  bool mSuspended = false;
  double mMusicStart = 0.0;
};
