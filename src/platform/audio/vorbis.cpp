// Ogg Vorbis decoding with stb_vorbis, the library's only translation unit.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

// Third-party C code compiled as C++; its folder is not a system include folder in the web
// build's dependency prefix, so its warnings must not fail our build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

std::optional<PcmData> DecodeVorbis(const std::vector<uint8_t>& bytes, bool samples,
                                    std::string& error) {
  int vorbisError = 0;
  stb_vorbis* v =
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &vorbisError, nullptr);
  if (!v) {
    error = "not an Ogg Vorbis stream (stb_vorbis error " + std::to_string(vorbisError) + ")";
    return std::nullopt;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  PcmData pcm;
  pcm.sampleRate = static_cast<int>(info.sample_rate);
  // The length from the last page's granule position: exact, as the encoder trims the end.
  pcm.frames = stb_vorbis_stream_length_in_samples(v);
  if (samples && pcm.frames > 0) {
    pcm.stereo.assign(static_cast<size_t>(pcm.frames) * 2, 0.0f);
    int64_t done = 0;
    while (done < pcm.frames) {
      const int want = static_cast<int>(std::min<int64_t>(pcm.frames - done, 1 << 16) * 2);
      const int got =
          stb_vorbis_get_samples_float_interleaved(v, 2, pcm.stereo.data() + done * 2, want);
      if (got <= 0) break;
      done += got;
    }
    if (done < pcm.frames) {
      stb_vorbis_close(v);
      error = "the stream ends after " + std::to_string(done) + " of its " +
              std::to_string(pcm.frames) + " samples";
      return std::nullopt;
    }
    // stb_vorbis leaves the channels a stream lacks at zero: mono is heard on both sides.
    if (info.channels == 1)
      for (int64_t i = 0; i < pcm.frames; ++i) pcm.stereo[i * 2 + 1] = pcm.stereo[i * 2];
  }
  stb_vorbis_close(v);
  if (pcm.sampleRate <= 0 || pcm.frames <= 0) {
    error = "the stream holds no samples";
    return std::nullopt;
  }
  return pcm;
}
