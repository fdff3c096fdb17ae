// WAV files for audio tests: any PCM or float format from given sample values, and reading a
// rendered file back as interleaved stereo.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

/// The bytes of a WAV file holding `samples` (interleaved, `channels` per frame, in [-1, 1]) in
/// `format` 1 (integer PCM of `bits`) or 3 (float of `bits`).
inline std::string WavBytes(const std::vector<float>& samples, int channels, int rate, int format,
                            int bits) {
  std::string out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&out](uint16_t v) {
    out += static_cast<char>(v);
    out += static_cast<char>(v >> 8);
  };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * static_cast<size_t>(bits / 8));
  out += "RIFF";
  u32(36 + bytes);
  out += "WAVEfmt ";
  u32(16);
  u16(static_cast<uint16_t>(format));
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(static_cast<uint16_t>(bits));
  out += "data";
  u32(bytes);
  for (float s : samples) {
    if (format == 3 && bits == 32) {
      char b[4];
      std::memcpy(b, &s, 4);
      out.append(b, 4);
    } else if (bits == 8) {
      out += static_cast<char>(static_cast<uint8_t>(std::lround(s * 127.0f) + 128));
    } else {
      const double scale = std::ldexp(1.0, bits - 1) - 1.0;
      const int64_t v = std::llround(static_cast<double>(s) * scale);
      for (int i = 0; i < bits / 8; ++i)
        out += static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
    }
  }
  return out;
}

/// A file rendered by the offline output (--audio-out), as interleaved stereo.
inline std::vector<float> ReadRender(const std::filesystem::path& file) {
  std::string error;
  std::optional<PcmData> pcm = DecodeAudioFile(file, true, error);
  return pcm ? pcm->stereo : std::vector<float>{};
}
