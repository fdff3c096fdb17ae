// The sound card's output through SDL, on SDL's dummy audio driver (no hardware): the mixer runs
// in SDL's callback thread, the clock follows the frames it consumed, and voices end there.
#include "platform/backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "support/temp_dir.h"

namespace {

// Waits (a hang guard, not a timing check) until `done` holds or ten seconds pass.
template <class F>
bool WaitFor(F done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

TEST(SdlAudio, TheCallbackRunsTheMixerAndTheClockFollowsIt) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log log;
  std::string error;
  std::unique_ptr<MixerDevice> device = OpenSdlAudioDevice(log, error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_NE(device->Describe().find("dummy"), std::string::npos) << device->Describe();
  EXPECT_GT(device->sampleRate(), 0);

  // A tenth of a second of sound, a little after the clock's present.
  const int rate = device->sampleRate();
  AudioClip clip("tick", PcmData{rate, rate / 10,
                                 std::vector<float>(static_cast<size_t>(rate / 10) * 2, 0.1f)});
  const double start = device->Clock() + 0.05;
  const VoiceId voice = device->Play(clip, start, false, 1.0f, 1.0f);
  EXPECT_TRUE(device->IsPlaying(voice));
  ASSERT_TRUE(WaitFor([&] { return device->Clock() > start + 0.2; }))
      << "the clock stands at " << device->Clock();
  EXPECT_FALSE(device->IsPlaying(voice));

  // Suspended and resumed, the callback and the clock go on.
  device->Suspend();
  const double held = device->Clock();
  device->Resume();
  ASSERT_TRUE(WaitFor([&] { return device->Clock() > held; }));
}

TEST(SdlAudio, ACaptureFileGetsWhatTheCardPlayed) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  Log log;
  std::string error;
  std::unique_ptr<MixerDevice> device = OpenSdlAudioDevice(log, error);
  ASSERT_NE(device, nullptr) << error;
  auto out = std::make_unique<WavWriter>();
  ASSERT_TRUE(out->Open(dir / "card.wav", 8000, error)) << error;  // the card's rate wins
  EXPECT_EQ(device->CaptureTo(std::move(out)), nullptr);

  const int rate = device->sampleRate();
  AudioClip clip("half", PcmData{rate, 1000, std::vector<float>(2000, 0.5f)});
  const double start = device->Clock() + 0.02;
  device->Play(clip, start, false, 1.0f, 1.0f);
  ASSERT_TRUE(WaitFor([&] {
    device->Advance(0.0);  // as after a frame: the played samples go to the file
    return device->Clock() > start + 0.1;
  }));
  device.reset();

  std::optional<PcmData> pcm = DecodeAudioFile(dir / "card.wav", true, error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_EQ(pcm->sampleRate, rate);
  // The clip's 1000 frames at 0.5, whole, once the capture had begun.
  int64_t run = 0, longest = 0;
  for (int64_t i = 0; i < pcm->frames; ++i) {
    run = pcm->stereo[static_cast<size_t>(i) * 2] == 0.5f ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(longest, 1000);
}
