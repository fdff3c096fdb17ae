/*
 * Checks the way from sound file to samples: decoding WAV and Ogg Vorbis to interleaved stereo
 * floats, resampling them, and writing a WAV that reads back. DecodeAudio works on bytes plus an
 * extension, DecodeAudioFile on a path, and both return nothing and fill the error string on
 * failure. Their flag chooses between full samples and the length alone, and both ways have to
 * agree on the frame count.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/temp_dir.h"
#include "support/wav_file.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

struct WavCase {
  const char* name;
  int format, bits, channels;
  // Allowed error per sample, set by the format's step size: 8-bit samples lie 1/128 apart, so
  // 1/64 is two steps, while float samples must match exactly.
  float tolerance;
};

}  // namespace

TEST(WavReading, EveryFormatGivesTheSameStereoSamples) {
  const std::vector<float> values = {0.0f, 0.5f, -0.5f, 0.25f, -1.0f, 0.75f};
  const WavCase cases[] = {
      {"8-bit mono", 1, 8, 1, 1.0f / 64}, {"16-bit stereo", 1, 16, 2, 1e-4f},
      {"24-bit stereo", 1, 24, 2, 1e-6f}, {"32-bit mono", 1, 32, 1, 1e-7f},
      {"float stereo", 3, 32, 2, 0.0f},
  };
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto pcm = DecodeAudio(Bytes(WavBytes(values, c.channels, 22050, c.format, c.bits)), ".wav",
                           true, error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->sampleRate, 22050);
    // The six values make six mono frames or three stereo frames.
    const size_t frames = values.size() / static_cast<size_t>(c.channels);
    ASSERT_EQ(pcm->frames, static_cast<int64_t>(frames));
    for (size_t i = 0; i < frames; ++i) {
      const float l = values[i * static_cast<size_t>(c.channels)];
      const float r = c.channels == 2 ? values[i * 2 + 1] : l;  // mono on both sides
      EXPECT_NEAR(pcm->stereo[i * 2], l, c.tolerance) << "frame " << i;
      EXPECT_NEAR(pcm->stereo[i * 2 + 1], r, c.tolerance) << "frame " << i;
    }
  }
}

TEST(WavReading, BrokenFilesSayWhatIsWrong) {
  // One good 16-bit file serves two rows: cut short it loses its data, and whole it is offered
  // under the wrong extension. The first 36 bytes are the 12-byte RIFF header and the 24-byte fmt
  // chunk, so the cut falls right before the data chunk.
  const std::string good = WavBytes({0.1f, 0.2f}, 1, 8000, 1, 16);
  struct Case {
    std::string bytes, extension, error;
  } cases[] = {
      {"not audio at all", ".wav", "not a RIFF/WAVE file"},
      {good.substr(0, 36), ".wav", "no data chunk"},
      {WavBytes({0.1f}, 1, 8000, 2, 16), ".wav", "unsupported WAV format 2 with 16 bits"},
      {WavBytes({}, 1, 8000, 1, 16), ".wav", "the data chunk holds no samples"},
      {good, ".mp3", "unknown sound format \".mp3\""},
      {"OggS but no vorbis", ".ogg", "not an Ogg Vorbis stream"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeAudio(Bytes(c.bytes), c.extension, true, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(DecodeAudioFile("/no/such/file.wav", true, error));
  EXPECT_EQ(error, "cannot be read");
}

// The shipped music: its length read alone (what a silent output needs) equals the decoded
// length, and the loop is a whole number of bars at 120 beats per minute.
TEST(VorbisReading, LengthAloneMatchesTheDecodedSamples) {
  for (const char* file : {"music/intro.ogg", "music/loop.ogg", "sfx/bounce.ogg"}) {
    SCOPED_TRACE(file);
    const std::filesystem::path path =
        std::filesystem::path(INNERLINE_ASSETS_DIR) / "sounds" / file;
    std::string error;
    auto header = DecodeAudioFile(path, false, error);
    auto full = DecodeAudioFile(path, true, error);
    ASSERT_TRUE(header && full) << error;
    EXPECT_TRUE(header->stereo.empty());
    EXPECT_EQ(header->frames, full->frames);
    EXPECT_EQ(full->stereo.size(), static_cast<size_t>(full->frames) * 2);
    EXPECT_EQ(full->sampleRate, 48000);
  }
  std::string error;
  auto loop = DecodeAudioFile(std::filesystem::path(INNERLINE_ASSETS_DIR) / "sounds/music/loop.ogg",
                              false, error);
  ASSERT_TRUE(loop);
  // At 120 beats per minute a beat lasts half a second, so a bar of four beats is 2 s, or 96000
  // frames at 48000 Hz. A remainder would make the beat jump at each repeat.
  EXPECT_EQ(loop->frames % 96000, 0) << "two-second bars";
}

TEST(Resampling, KeepsPitchAndLength) {
  // One second of a 1 kHz sine at 44.1 kHz, resampled to 48 kHz.
  PcmData pcm;
  pcm.sampleRate = 44100;
  pcm.frames = 44100;
  for (int64_t i = 0; i < pcm.frames; ++i) {
    const float v =
        static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 44100.0));
    pcm.stereo.push_back(v);
    // The right side is the left one negated, so mixed or swapped channels show up in the
    // comparison below.
    pcm.stereo.push_back(-v);
  }
  const PcmData out = Resample(pcm, 48000);
  EXPECT_EQ(out.sampleRate, 48000);
  EXPECT_EQ(out.frames, 48000);
  EXPECT_EQ(ResampledLength(pcm.frames, 44100, 48000), out.frames);
  double worst = 0.0;
  // Two frames at each end are left out, because there is nothing beyond the clip to interpolate
  // from.
  for (int64_t i = 2; i < out.frames - 2; ++i) {
    const double want = std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0);
    worst = std::max(worst, std::fabs(out.stereo[static_cast<size_t>(i) * 2] - want));
    ASSERT_FLOAT_EQ(out.stereo[static_cast<size_t>(i) * 2 + 1],
                    -out.stereo[static_cast<size_t>(i) * 2]);
  }
  EXPECT_LT(worst, 2e-3);
  // A clip read for its length only converts its length the same way.
  PcmData header{44100, 44100, {}};
  EXPECT_EQ(Resample(header, 48000).frames, out.frames);
}

TEST(WavWriting, ReadsBackExactly) {
  TempDir dir;
  const std::vector<float> stereo = {0.1f, -0.2f, 0.3f, -0.4f, 1.0f, -1.0f};
  {
    // The writer goes out of scope before the file is read, so its destructor has to leave a
    // complete file.
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.Open(dir / "out.wav", 48000, error)) << error;
    w.Append(stereo.data(), 2);
    // Append counts frames, not floats: the first call took two frames, four floats, so the third
    // frame starts at offset 4.
    w.Append(stereo.data() + 4, 1);
  }
  std::string error;
  auto pcm = DecodeAudioFile(dir / "out.wav", true, error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_EQ(pcm->sampleRate, 48000);
  // Exact equality needs samples stored as floats; 0.1f has no exact 16-bit value.
  EXPECT_EQ(pcm->stereo, stereo);
}
