// The audio output behind the engine's audio: the clock that scheduled starts refer to, voices
// started on it, their volumes and a master volume. Three outputs implement it: the SDL device
// (a mixer on the sound card's thread), the offline output of headless runs (a mixer whose
// clock advances with the frame time, optionally written to a WAV file) and, in the browser,
// the Web Audio API.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"

/// A playing (or scheduled) voice; kNoVoice when none.
using VoiceId = int;
inline constexpr VoiceId kNoVoice = -1;
/// A start time meaning "as soon as the output can": the next block on a mixer, the audio
/// context's current time in the browser.
inline constexpr double kStartNow = -1.0;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  /// The rate clips are resampled to before they play; 0: clips keep their own rate (the
  /// browser resamples as it plays).
  virtual int sampleRate() const = 0;
  /// False when the output makes no sound, so clips need only their lengths.
  virtual bool needsSamples() const { return true; }
  /// Seconds on the audio clock (double precision), advanced by the output.
  virtual double Clock() const = 0;
  /// Makes a loaded clip playable (the browser's audio buffer).
  virtual void Prepare(AudioClip& /*clip*/) {}

  /// Starts `clip` at `when` on the audio clock (kStartNow: at once) at `volume` (0 to 1) and
  /// playback `rate`, repeating when `loop`. Returns kNoVoice when the output has no voice left.
  virtual VoiceId Play(const AudioClip& clip, double when, bool loop, float volume, float rate) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void Stop(VoiceId voice) = 0;
  /// Whether the voice is scheduled or sounding.
  virtual bool IsPlaying(VoiceId voice) const = 0;
  /// The volume of everything, 0 to 1; applied at once.
  virtual void SetMasterVolume(float volume) = 0;

  /// Called after every frame with its real seconds: an output whose clock is the frame time
  /// advances it here; a sound card's clock runs by itself.
  virtual void Advance(double /*seconds*/) {}
  /// Stops the output and its clock while the app is away (the sound card goes quiet, the
  /// browser's context suspends); Resume carries on where it stopped.
  virtual void Suspend() {}
  virtual void Resume() {}

  /// Copies what the output plays into `out` from now on (the command line's --audio-out in a
  /// window). Returns `out` back when this output cannot.
  virtual std::unique_ptr<WavWriter> CaptureTo(std::unique_ptr<WavWriter> out) { return out; }

  /// One line for the log: "SDL audio, 48000 Hz, 512-frame buffer".
  virtual std::string Describe() const = 0;
};
