#include "platform/backends/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace {

// Frames per callback: the largest power of two within about 10 ms at `rate` (512 at 48 kHz,
// 10.7 ms). SDL asks for powers of two on some platforms.
Uint16 BufferFrames(int rate) {
  Uint16 frames = 128;
  while (frames * 2 <= rate / 90) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

// Samples on their way from the callback to a WAV file: a single-producer single-consumer
// ring of floats. The callback drops a block that does not fit (and says so) rather than wait.
class SampleRing {
 public:
  static constexpr uint32_t kSize = 1u << 19;  // floats: 5.4 s of stereo at 48 kHz

  SampleRing() : mData(kSize) {}
  void Push(const float* s, uint32_t n) {
    const uint32_t head = mHead.load(std::memory_order_relaxed);
    if (kSize - (head - mTail.load(std::memory_order_acquire)) < n) {
      mDropped.store(true, std::memory_order_relaxed);
      return;
    }
    for (uint32_t i = 0; i < n; ++i) mData[(head + i) & (kSize - 1)] = s[i];
    mHead.store(head + n, std::memory_order_release);
  }
  /// Hands everything queued to `sink(pointer, count)` in up to two runs.
  template <class F>
  void Drain(F sink) {
    const uint32_t tail = mTail.load(std::memory_order_relaxed);
    const uint32_t n = mHead.load(std::memory_order_acquire) - tail;
    const uint32_t at = tail & (kSize - 1), first = std::min(n, kSize - at);
    if (first) sink(&mData[at], first);
    if (n > first) sink(&mData[0], n - first);
    mTail.store(tail + n, std::memory_order_release);
  }
  bool TakeDropped() { return mDropped.exchange(false, std::memory_order_relaxed); }

 private:
  std::vector<float> mData;
  std::atomic<uint32_t> mHead{0}, mTail{0};
  std::atomic<bool> mDropped{false};
};

// What SDL's callback reaches: the mixer, set before the device is unpaused, and the capture
// ring while a WAV copy is being made.
struct CallbackTarget {
  Mixer* mixer = nullptr;
  std::atomic<SampleRing*> capture{nullptr};
};

// SDL's audio thread. The mixer and the ring neither allocate nor lock.
void SDLCALL RenderCallback(void* userdata, Uint8* stream, int bytes) {
  auto* target = static_cast<CallbackTarget*>(userdata);
  if (!target->mixer) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  auto* out = reinterpret_cast<float*>(stream);
  target->mixer->Render(out, bytes / static_cast<int>(2 * sizeof(float)));
  if (SampleRing* ring = target->capture.load(std::memory_order_acquire))
    ring->Push(out, static_cast<uint32_t>(bytes / static_cast<int>(sizeof(float))));
}

class SdlAudioDevice : public MixerDevice {
 public:
  SdlAudioDevice(SDL_AudioDeviceID id, std::unique_ptr<CallbackTarget> target,
                 const SDL_AudioSpec& obtained, Log& log)
      : MixerDevice(obtained.freq, log),
        mId(id),
        mTarget(std::move(target)),
        mFrames(obtained.samples) {
    mTarget->mixer = &mixer();
    SDL_PauseAudioDevice(mId, 0);
  }
  ~SdlAudioDevice() override {
    // Closing waits for a running callback; the mixer and the clips outlive it.
    SDL_CloseAudioDevice(mId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    WriteCapture();
  }

  std::unique_ptr<WavWriter> CaptureTo(std::unique_ptr<WavWriter> out) override {
    mCapture = std::move(out);
    mCapture->SetSampleRate(sampleRate());
    mRing = std::make_unique<SampleRing>();
    mTarget->capture.store(mRing.get(), std::memory_order_release);
    return nullptr;
  }
  // The game's thread, after every frame: the played samples go to the capture file.
  void Advance(double /*seconds*/) override { WriteCapture(); }

  void Suspend() override { SDL_PauseAudioDevice(mId, 1); }
  void Resume() override { SDL_PauseAudioDevice(mId, 0); }
  std::string Describe() const override {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("SDL audio (") + (driver ? driver : "?") + "), " +
           std::to_string(sampleRate()) + " Hz, " + std::to_string(mFrames) + "-frame buffer";
  }

 private:
  void WriteCapture() {
    if (!mRing) return;
    mRing->Drain([this](const float* s, uint32_t n) { mCapture->Append(s, n / 2); });
    if (mRing->TakeDropped() && !mReportedDrop) {
      mReportedDrop = true;
      log().Error("AUDIO: the --audio-out copy fell behind the sound card; samples were dropped");
    }
  }

  SDL_AudioDeviceID mId;
  std::unique_ptr<CallbackTarget> mTarget;
  int mFrames;
  std::unique_ptr<WavWriter> mCapture;
  std::unique_ptr<SampleRing> mRing;  // outlives the callback: the device closes first
  bool mReportedDrop = false;
};

}  // namespace

std::unique_ptr<MixerDevice> OpenSdlAudioDevice(Log& log, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio cannot start: ") + SDL_GetError();
    return nullptr;
  }
  // The device's own rate when SDL knows it, so nothing resamples after the mixer.
  int rate = 48000;
#if SDL_VERSION_ATLEAST(2, 24, 0)
  SDL_AudioSpec preferred{};
  char* name = nullptr;
  if (SDL_GetDefaultAudioInfo(&name, &preferred, 0) == 0 && preferred.freq > 0)
    rate = preferred.freq;
  SDL_free(name);
#endif
  auto target = std::make_unique<CallbackTarget>();
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = BufferFrames(rate);
  want.callback = RenderCallback;
  want.userdata = target.get();
  SDL_AudioSpec have{};
  // Opened paused; SDL converts if the device cannot take float stereo. A different rate is
  // taken as the device gives it, and the mixer runs at that rate.
  const SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    error = std::string("no audio output: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlAudioDevice>(id, std::move(target), have, log);
}
