#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/mixer_device.h"
#include "platform/core/log.h"

namespace {

// A clip whose every frame holds its index + 1 on the left and minus that on the right, so a
// rendered sample tells which frame of the clip it came from.
std::vector<float> Ramp(int frames) {
  std::vector<float> s;
  for (int i = 0; i < frames; ++i) {
    s.push_back(static_cast<float>(i + 1) / 1024.0f);
    s.push_back(-static_cast<float>(i + 1) / 1024.0f);
  }
  return s;
}

MixCommand PlayCommand(int voice, const std::vector<float>& clip, int64_t start, bool loop,
                       float gain = 1.0f, float rate = 1.0f) {
  MixCommand c;
  c.kind = MixCommand::Kind::Play;
  c.voice = voice;
  c.samples = clip.data();
  c.frames = static_cast<int64_t>(clip.size() / 2);
  c.start = start;
  c.loop = loop;
  c.gain = gain;
  c.rate = rate;
  return c;
}

std::vector<float> RenderBlocks(Mixer& m, const std::vector<int>& blocks) {
  std::vector<float> out;
  for (int n : blocks) {
    std::vector<float> b(static_cast<size_t>(n) * 2);
    m.Render(b.data(), n);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// The clip frame a rendered left sample came from (0: silence).
int FrameOf(float left) {
  return static_cast<int>(std::lround(left * 1024.0f));
}

}  // namespace

TEST(Mixer, ScheduledStartsAreSampleExactWhateverTheBlocks) {
  const std::vector<float> clip = Ramp(100);
  for (const std::vector<int>& blocks : {std::vector<int>{512, 512}, {7, 300, 1, 716}, {1024}}) {
    Mixer m(48000);
    m.Push(PlayCommand(0, clip, 250, false));
    const std::vector<float> out = RenderBlocks(m, blocks);
    EXPECT_EQ(m.renderedFrames(), 1024);
    EXPECT_EQ(FrameOf(out[249 * 2]), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(FrameOf(out[static_cast<size_t>(250 + i) * 2]), i + 1);
    EXPECT_EQ(out[251 * 2 + 1], -out[251 * 2]);
    EXPECT_EQ(FrameOf(out[350 * 2]), 0);  // a one-shot ends with its clip
  }
}

TEST(Mixer, ALoopFollowsItselfWithoutAGapAndAStartLateByTheQueueBeginsWhole) {
  const std::vector<float> clip = Ramp(30);
  Mixer m(48000);
  m.Push(PlayCommand(3, clip, 10, true));
  std::vector<float> out = RenderBlocks(m, {64, 64});
  for (int i = 10; i < 128; ++i)
    ASSERT_EQ(FrameOf(out[static_cast<size_t>(i) * 2]), (i - 10) % 30 + 1);
  // A start the clock has passed by the time the command is taken begins at once, from its
  // first frame.
  m.Push(PlayCommand(4, clip, 5, false));
  out = RenderBlocks(m, {8});
  EXPECT_EQ(FrameOf(out[0]), (128 - 10) % 30 + 1 + 1);
}

TEST(Mixer, VolumesRampAcrossOneBlockAndStopFadesOut) {
  std::vector<float> ones(2000, 0.5f);
  Mixer m(48000);
  m.Push(PlayCommand(0, ones, 0, true, 1.0f));
  RenderBlocks(m, {100});
  MixCommand v;
  v.kind = MixCommand::Kind::Volume;
  v.voice = 0;
  v.gain = 0.0f;
  m.Push(v);
  std::vector<float> out = RenderBlocks(m, {100, 100});
  EXPECT_NEAR(out[0], 0.5f, 0.01f);
  EXPECT_NEAR(out[49 * 2], 0.25f, 1e-6);
  EXPECT_EQ(out[99 * 2], 0.0f);   // at the target by the block's end
  EXPECT_EQ(out[100 * 2], 0.0f);  // and there from the next block on
  // The master volume ramps the same way and scales every voice.
  v.gain = 1.0f;
  m.Push(v);
  MixCommand master;
  master.kind = MixCommand::Kind::Master;
  master.gain = 0.5f;
  m.Push(master);
  out = RenderBlocks(m, {100, 100});
  EXPECT_FLOAT_EQ(out[100 * 2], 0.25f);
  MixCommand stop;
  stop.kind = MixCommand::Kind::Stop;
  stop.voice = 0;
  m.Push(stop);
  out = RenderBlocks(m, {100, 100});
  EXPECT_NEAR(out[0], 0.25f, 0.01f);
  EXPECT_EQ(out[99 * 2], 0.0f);
  EXPECT_EQ(out[100 * 2], 0.0f);
}

TEST(Mixer, SkippingLeavesEveryVoiceWhereRenderingWould) {
  const std::vector<float> clip = Ramp(700);
  auto start = [&clip](Mixer& m) {
    m.Push(PlayCommand(0, clip, 100, true));
    m.Push(PlayCommand(1, clip, 900, false, 0.5f));
    m.Push(PlayCommand(2, clip, 50, false, 1.0f, 0.75f));
  };
  Mixer rendered(48000), skipped(48000);
  start(rendered);
  start(skipped);
  RenderBlocks(rendered, {800});
  skipped.Skip(800);
  EXPECT_EQ(skipped.renderedFrames(), 800);
  EXPECT_EQ(RenderBlocks(rendered, {800, 800}), RenderBlocks(skipped, {800, 800}));
}

TEST(Mixer, PitchedVoicesInterpolateBetweenFrames) {
  const std::vector<float> clip = Ramp(64);
  Mixer m(48000);
  m.Push(PlayCommand(0, clip, 0, false, 1.0f, 0.5f));
  const std::vector<float> out = RenderBlocks(m, {200});
  EXPECT_FLOAT_EQ(out[2 * 2], 2.0f / 1024.0f);
  EXPECT_FLOAT_EQ(out[3 * 2], 2.5f / 1024.0f);  // halfway between frames 1 and 2
  EXPECT_EQ(out[130 * 2], 0.0f);                // 64 frames at half speed last 128
}

TEST(MixerDevice, StartTimesBecomeFramesAndTheOldestOneShotGivesWay) {
  Log log;
  OfflineAudioDevice device(log, nullptr, 1000);
  AudioClip clip("c", PcmData{1000, 500, std::vector<float>(1000, 0.1f)});
  device.Advance(0.25);
  EXPECT_DOUBLE_EQ(device.Clock(), 0.25);
  const VoiceId loop = device.Play(clip, kStartNow, true, 1.0f, 1.0f);
  std::vector<VoiceId> shots;
  for (int i = 0; i < Mixer::kMaxVoices; ++i)
    shots.push_back(device.Play(clip, 0.3 + 0.01 * i, false, 1.0f, 1.0f));
  // Every slot is taken: the earliest one-shot was replaced by the last; the loop stays.
  EXPECT_TRUE(device.IsPlaying(loop));
  EXPECT_FALSE(device.IsPlaying(shots[0]));
  EXPECT_TRUE(device.IsPlaying(shots[1]));
  EXPECT_TRUE(device.IsPlaying(shots.back()));
  device.Advance(0.3 + 0.01 * Mixer::kMaxVoices + 0.5);
  EXPECT_FALSE(device.IsPlaying(shots.back()));  // a one-shot's length has passed
  EXPECT_TRUE(device.IsPlaying(loop));
  device.Stop(loop);
  EXPECT_FALSE(device.IsPlaying(loop));
  // A suspended output's clock stands still.
  const double before = device.Clock();
  device.Suspend();
  device.Advance(1.0);
  EXPECT_EQ(device.Clock(), before);
  device.Resume();
  device.Advance(0.001);
  EXPECT_DOUBLE_EQ(device.Clock(), before + 0.001);
}

// A voice scheduled ahead and then turned down (music muted before it starts) is never heard at
// the gain it was scheduled with, whether it starts inside the block after the change, later,
// or after a skipped stretch.
TEST(Mixer, AVoiceNotHeardYetStartsAtTheGainLastAskedFor) {
  const std::vector<float> ones(400, 0.5f);
  struct Case {
    const char* name;
    int64_t start;
    float volume;
    bool skipFirst;  // the first 100 frames skipped instead of rendered
  } cases[] = {
      {"silenced, starts two blocks later", 250, 0.0f, false},
      {"silenced, starts inside the next block", 130, 0.0f, false},
      {"halved, starts at the next block's first frame", 100, 0.5f, false},
      {"silenced, after a skip", 250, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixer m(48000);
    m.Push(PlayCommand(0, ones, c.start, true, 1.0f));
    if (c.skipFirst)
      m.Skip(100);
    else
      RenderBlocks(m, {100});
    MixCommand v;
    v.kind = MixCommand::Kind::Volume;
    v.voice = 0;
    v.gain = c.volume;
    m.Push(v);
    const std::vector<float> out = RenderBlocks(m, {100, 100, 100});
    for (size_t i = 0; i < out.size(); ++i) {
      const bool sounding = static_cast<int64_t>(i / 2) + 100 >= c.start;
      ASSERT_EQ(out[i], sounding ? 0.5f * c.volume : 0.0f) << i;
    }
  }
}

// The master volume ramps from where it was to where it is asked across one block: a mute in
// the middle of a tone neither jumps at the block's head nor stops short of its target.
TEST(Mixer, AMasterChangeMidToneRampsFromTheOldGainToTheNewOverOneBlock) {
  struct Case {
    float from, to;
  } cases[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    const std::vector<float> ones(2000, 0.5f);
    Mixer m(48000);
    MixCommand master;
    master.kind = MixCommand::Kind::Master;
    master.gain = c.from;
    m.Push(master);
    m.Push(PlayCommand(0, ones, 0, true));
    RenderBlocks(m, {200});
    master.gain = c.to;
    m.Push(master);
    const std::vector<float> out = RenderBlocks(m, {200, 200});
    // One block's step from the old gain on its first frame, the new gain on its last.
    EXPECT_NEAR(out[0], 0.5f * (c.from + (c.to - c.from) / 200.0f), 1e-6f);
    EXPECT_EQ(out[1], out[0]);
    EXPECT_FLOAT_EQ(out[199 * 2], 0.5f * c.to);
    for (int i = 1; i < 200; ++i)
      ASSERT_LE(std::fabs(out[static_cast<size_t>(i) * 2] - out[static_cast<size_t>(i - 1) * 2]),
                0.5f * std::fabs(c.to - c.from) / 200.0f + 1e-6f)
          << i;
    EXPECT_FLOAT_EQ(out[200 * 2], 0.5f * c.to);
  }
}
