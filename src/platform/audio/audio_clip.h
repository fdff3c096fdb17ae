// Sound clips: decoded once at load from Ogg Vorbis (stb_vorbis) or WAV into 32-bit float
// stereo, resampled to the output's rate, and the WAV writer of the command line's audio out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// Decoded sound: interleaved stereo float samples (left, right) at `sampleRate`. A clip read
/// for its length only (a silent output needs no samples) has `frames` set and no samples.
struct PcmData {
  int sampleRate = 0;
  int64_t frames = 0;         // samples per channel
  std::vector<float> stereo;  // 2 * frames values, or empty when only the length was read
};

/// Reads an .ogg (Ogg Vorbis) or .wav (PCM 8/16/24/32-bit or float, mono or stereo) file.
/// With `samples` false only the sample rate and length are read. Mono becomes two equal
/// channels; more than two channels keep the first two. On failure returns nothing and sets
/// `error` (what is wrong, without the file name).
std::optional<PcmData> DecodeAudioFile(const std::filesystem::path& file, bool samples,
                                       std::string& error);
/// The same from bytes in memory; `extension` (".ogg" or ".wav") picks the format.
std::optional<PcmData> DecodeAudio(const std::vector<uint8_t>& bytes, const std::string& extension,
                                   bool samples, std::string& error);

/// Frames a clip of `frames` at `fromRate` has once resampled to `toRate`.
int64_t ResampledLength(int64_t frames, int fromRate, int toRate);
/// Resamples to `toRate` with cubic (Catmull-Rom) interpolation; the length follows
/// ResampledLength. A clip without samples only has its length converted.
PcmData Resample(const PcmData& pcm, int toRate);

/// A sound as the game holds it: decoded and prepared for the audio output (resampled to its
/// rate, or handed to the browser as an audio buffer). Owned by the engine's audio, which keeps
/// every clip until the output is closed, so the mixer may read the samples at any time.
class AudioClip {
 public:
  AudioClip(std::string name, PcmData pcm) : mName(std::move(name)), mPcm(std::move(pcm)) {}

  /// The file it came from, relative to the assets folder.
  const std::string& name() const { return mName; }
  /// Samples per second per channel.
  int frequency() const { return mPcm.sampleRate; }
  /// Samples per channel.
  int64_t samples() const { return mPcm.frames; }
  /// Seconds: samples / frequency.
  double length() const { return static_cast<double>(mPcm.frames) / mPcm.sampleRate; }
  /// Interleaved stereo, 2 * samples() values; nullptr when only the length was read.
  const float* data() const { return mPcm.stereo.empty() ? nullptr : mPcm.stereo.data(); }

  /// The output's own handle for the clip (the browser's audio buffer); -1 when none.
  int deviceHandle = -1;

 private:
  std::string mName;
  PcmData mPcm;
};

/// Writes 32-bit float stereo WAV, appending as the run goes; the header's sizes are filled in
/// by Close (or the destructor).
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  /// False (with `error`) when the file cannot be created.
  bool Open(const std::filesystem::path& file, int sampleRate, std::string& error);
  /// The rate the header gives, for an output that learns its rate after the file was opened.
  void SetSampleRate(int sampleRate) { mRate = sampleRate; }
  void Append(const float* stereo, int64_t frames);
  /// Hands the buffered samples to the system. False once any write has failed (a full disk).
  bool Flush();
  /// Whether a write to the open file has failed; what follows it is lost.
  bool failed() const { return mFile && std::ferror(mFile); }
  void Close();
  int64_t frames() const { return mFrames; }
  int sampleRate() const { return mRate; }

 private:
  std::FILE* mFile = nullptr;
  int64_t mFrames = 0;
  int mRate = 0;
};
