/*
 * Turns the bytes of an .ogg or .wav file into interleaved stereo floats, changes their sample
 * rate, and writes stereo float WAV files. DecodeAudioFile reads the file and lower-cases its
 * extension, by which DecodeAudio picks the decoder. With `samples` false a WAV yields only its
 * rate and frame count, and Resample then converts the length alone. A WavWriter is opened,
 * appended to and closed, in that order; the sizes in its header are right only after Close.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/files.h"

std::optional<PcmData> DecodeVorbis(const std::vector<uint8_t>& bytes, bool samples,
                                    std::string& error);

namespace {

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// One sample of a WAV data chunk as a float in [-1, 1].
float WavSample(const uint8_t* p, int format, int bits) {
  // Float samples are taken as stored, without clamping; memcpy because p need not be aligned for
  // the type.
  if (format == 3) {
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return static_cast<float>(d);
  }
  switch (bits) {
    case 8:
      // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
      // about 0.992.
      return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.0f;
    case 24: {
      // Into the top three bytes, then an arithmetic shift extends the sign.
      const uint32_t u = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                         static_cast<uint32_t>(p[2]) << 24;
      return static_cast<float>(static_cast<int32_t>(u) >> 8) / 8388608.0f;
    }
    default:
      return static_cast<float>(static_cast<int32_t>(Le32(p))) / 2147483648.0f;
  }
}

// RIFF/WAVE with a "fmt " chunk (PCM 8/16/24/32 or IEEE float 32/64, or the extensible
// format carrying one of those) and a "data" chunk.
std::optional<PcmData> DecodeWav(const std::vector<uint8_t>& b, bool samples, std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = Le32(b.data() + at + 4);
    const uint8_t* body = b.data() + at + 8;
    // A chunk that claims more bytes than the file holds is cut to what is there, so a truncated
    // data chunk still plays up to its end.
    const size_t avail = std::min<size_t>(size, b.size() - at - 8);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && avail >= 16) {
      format = Le16(body);
      channels = Le16(body + 2);
      rate = static_cast<int>(Le32(body + 4));
      bits = Le16(body + 14);
      // The extensible format keeps the real format code in the first two bytes of its sub-format
      // field, at offset 24; hence the 26 bytes required.
      if (format == 0xFFFE && avail >= 26) format = Le16(body + 24);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      data = body;
      dataSize = avail;
    }
    // Chunks are padded to an even length and the pad byte is not part of size: a chunk of 5 bytes
    // advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  const bool known = (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                     (format == 3 && (bits == 32 || bits == 64));
  // A fmt chunk under 16 bytes was skipped above and so counts as absent. When both chunks are
  // absent, the message names fmt.
  if (!format || !data) {
    error = std::string("no ") + (format ? "data" : "fmt ") + " chunk";
    return std::nullopt;
  }
  if (!known || channels < 1 || rate <= 0) {
    error = "unsupported WAV format " + std::to_string(format) + " with " + std::to_string(bits) +
            " bits, " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz";
    return std::nullopt;
  }
  // The check above guarantees at least one channel and 8 bits, so the divisor below is not zero.
  // For 16-bit stereo a frame is 4 bytes, and 10 bytes of data give 2 frames, the incomplete third
  // being dropped.
  const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
  PcmData pcm;
  pcm.sampleRate = rate;
  pcm.frames = static_cast<int64_t>(dataSize / frameBytes);
  if (pcm.frames == 0) {
    error = "the data chunk holds no samples";
    return std::nullopt;
  }
  if (!samples) return pcm;
  pcm.stereo.resize(static_cast<size_t>(pcm.frames) * 2);
  for (int64_t i = 0; i < pcm.frames; ++i) {
    const uint8_t* f = data + static_cast<size_t>(i) * frameBytes;
    const float l = WavSample(f, format, bits);
    // Mono goes to both sides; channels after the second are ignored.
    const float r = channels > 1 ? WavSample(f + bits / 8, format, bits) : l;
    pcm.stereo[static_cast<size_t>(i) * 2] = l;
    pcm.stereo[static_cast<size_t>(i) * 2 + 1] = r;
  }
  return pcm;
}

void PutLe32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void PutLe16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

}  // namespace

std::optional<PcmData> DecodeAudio(const std::vector<uint8_t>& bytes, const std::string& extension,
                                   bool samples, std::string& error) {
  // The comparison is exact: the extension must come with its dot and in lower case.
  if (extension == ".ogg") return DecodeVorbis(bytes, samples, error);
  if (extension == ".wav") return DecodeWav(bytes, samples, error);
  error = "unknown sound format \"" + extension + "\" (expected .ogg or .wav)";
  return std::nullopt;
}

std::optional<PcmData> DecodeAudioFile(const std::filesystem::path& file, bool samples,
                                       std::string& error) {
  const std::optional<std::string> text = ReadWholeFile(file, &error);
  if (!text) return std::nullopt;
  const std::vector<uint8_t> bytes(text->begin(), text->end());
  std::string ext = file.extension().string();
  // Through unsigned char, because std::tolower is undefined for negative values other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return DecodeAudio(bytes, ext, samples, error);
}

// Rounded to the nearest frame: 100 frames from 44100 to 48000 Hz are 108.84, so 109.
int64_t ResampledLength(int64_t frames, int fromRate, int toRate) {
  if (fromRate == toRate) return frames;
  return std::llround(static_cast<double>(frames) * toRate / fromRate);
}

PcmData Resample(const PcmData& pcm, int toRate) {
  if (pcm.sampleRate == toRate) return pcm;
  PcmData out;
  out.sampleRate = toRate;
  out.frames = ResampledLength(pcm.frames, pcm.sampleRate, toRate);
  // A clip decoded without samples gets its new rate and length only.
  if (pcm.stereo.empty()) return out;
  out.stereo.resize(static_cast<size_t>(out.frames) * 2);
  const double step = static_cast<double>(pcm.sampleRate) / toRate;
  const int64_t last = pcm.frames - 1;
  // Frames before the start or past the end repeat the first or last one, since the four-point
  // curve reaches one frame back and two ahead.
  auto at = [&](int64_t i, int c) {
    return pcm.stereo[static_cast<size_t>(std::clamp<int64_t>(i, 0, last)) * 2 + c];
  };
  for (int64_t i = 0; i < out.frames; ++i) {
    // The output frame's place in the source: from 44100 to 48000 Hz the step is 0.91875, so frame
    // 10 reads at 9.1875, which is k = 9 and t = 0.1875.
    const double x = static_cast<double>(i) * step;
    const int64_t k = static_cast<int64_t>(x);
    const float t = static_cast<float>(x - static_cast<double>(k));
    for (int c = 0; c < 2; ++c) {
      const float p0 = at(k - 1, c), p1 = at(k, c), p2 = at(k + 1, c), p3 = at(k + 2, c);
      // Catmull-Rom through p1 (t = 0) and p2 (t = 1).
      out.stereo[static_cast<size_t>(i) * 2 + c] =
          p1 +
          0.5f * t *
              (p2 - p0 +
               t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
    }
  }
  return out;
}

// ---- WavWriter ------------------------------------------------------------------------------

bool WavWriter::Open(const std::filesystem::path& file, int sampleRate, std::string& error) {
  // Finishes a file that is still open, so its header gets its sizes before the handle is
  // replaced.
  Close();
  mFile = std::fopen(file.string().c_str(), "wb");
  if (!mFile) {
    error = "cannot be written";
    return false;
  }
  mFrames = 0;
  mRate = sampleRate;
  // RIFF header, fmt chunk (IEEE float, 2 channels, 32 bits), data chunk; sizes patched later.
  std::fwrite("RIFF", 1, 4, mFile);
  PutLe32(mFile, 0);
  std::fwrite("WAVEfmt ", 1, 8, mFile);
  PutLe32(mFile, 18);
  PutLe16(mFile, 3);
  PutLe16(mFile, 2);
  PutLe32(mFile, static_cast<uint32_t>(sampleRate));
  // Bytes per second: a frame is two 4-byte floats, so 8 bytes.
  PutLe32(mFile, static_cast<uint32_t>(sampleRate) * 8);
  PutLe16(mFile, 8);
  PutLe16(mFile, 32);
  PutLe16(mFile, 0);  // no extension: a float format's fmt chunk carries this size field
  std::fwrite("data", 1, 4, mFile);
  PutLe32(mFile, 0);
  return true;
}

void WavWriter::Append(const float* stereo, int64_t frames) {
  if (!mFile || frames <= 0) return;
  std::fwrite(stereo, sizeof(float) * 2, static_cast<size_t>(frames), mFile);
  mFrames += frames;
}

// The stream's error flag stays set, so a write that failed in an earlier Append is reported here.
// The header's sizes are not updated.
bool WavWriter::Flush() {
  return mFile && std::fflush(mFile) == 0 && !std::ferror(mFile);
}

void WavWriter::Close() {
  if (!mFile) return;
  const uint32_t dataBytes = static_cast<uint32_t>(mFrames * 8);
  // The header is 46 bytes long. The RIFF size at offset 4 leaves out the first 8 of them, hence
  // 38 plus the data; the rate is at 24 and the data size at 42.
  std::fseek(mFile, 4, SEEK_SET);
  PutLe32(mFile, 38 + dataBytes);
  std::fseek(mFile, 24, SEEK_SET);
  PutLe32(mFile, static_cast<uint32_t>(mRate));
  PutLe32(mFile, static_cast<uint32_t>(mRate) * 8);
  std::fseek(mFile, 42, SEEK_SET);
  PutLe32(mFile, dataBytes);
  std::fclose(mFile);
  // Makes a second Close, or an Append after it, do nothing.
  mFile = nullptr;
}
