// Outputs built on the software mixer: the bookkeeping of its voices on the game's thread, and
// the offline output of headless runs.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"

class Log;

/// The game's side of a mixer: picks voices, turns start times into frames and sends commands.
/// Runs on the game's thread only.
class MixerDevice : public AudioDevice {
 public:
  MixerDevice(int sampleRate, Log& log) : mMixer(sampleRate), mLog(log) {}

  int sampleRate() const override { return mMixer.sampleRate(); }
  double Clock() const override {
    return static_cast<double>(mMixer.renderedFrames()) / mMixer.sampleRate();
  }
  VoiceId Play(const AudioClip& clip, double when, bool loop, float volume, float rate) override;
  void SetVolume(VoiceId voice, float volume) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetMasterVolume(float volume) override;

  Mixer& mixer() { return mMixer; }

 protected:
  Log& log() { return mLog; }

 private:
  struct Slot {
    uint32_t generation = 0;
    bool used = false;
    bool loop = false;
    int64_t start = 0;
    int64_t end = 0;  // first frame after the clip (not looping)
  };

  int FreeSlot(int64_t now);
  /// The slot of a live voice id, or -1.
  int SlotOf(VoiceId voice) const;
  void Send(const MixCommand& c);

  Mixer mMixer;
  Log& mLog;
  std::array<Slot, Mixer::kMaxVoices> mSlots{};
  bool mReportedFull = false;
};

/// The output of headless runs and of a desktop without a sound card: its clock advances with
/// the frame time. With a WAV file it renders the mix into it; without one it only keeps time,
/// so a headless frame costs next to nothing and clips need only their lengths.
class OfflineAudioDevice : public MixerDevice {
 public:
  static constexpr int kSampleRate = 48000;

  OfflineAudioDevice(Log& log, std::unique_ptr<WavWriter> out = nullptr,
                     int sampleRate = kSampleRate)
      : MixerDevice(sampleRate, log), mOut(std::move(out)) {}

  bool needsSamples() const override { return mOut != nullptr; }
  void Advance(double seconds) override;
  void Suspend() override { mSuspended = true; }
  void Resume() override { mSuspended = false; }
  std::string Describe() const override;

  /// The WAV file being written, or nullptr.
  WavWriter* output() { return mOut.get(); }

 private:
  std::unique_ptr<WavWriter> mOut;
  double mTime = 0.0;  // seconds of frame time so far
  bool mSuspended = false;
  std::vector<float> mBlock;
};
