#include "platform/backends/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace {

// Frames per callback: the largest power of two within about 10 ms at `rate` (512 at 48 kHz,
// 10.7 ms). SDL asks for powers of two on some platforms.
Uint16 BufferFrames(int rate) {
  Uint16 frames = 128;
  while (frames * 2 <= rate / 90) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

// What SDL's callback reaches: set once the mixer exists, before the device is unpaused.
struct CallbackTarget {
  Mixer* mixer = nullptr;
};

// SDL's audio thread. The mixer neither allocates nor locks.
void SDLCALL RenderCallback(void* userdata, Uint8* stream, int bytes) {
  Mixer* mixer = static_cast<CallbackTarget*>(userdata)->mixer;
  if (!mixer) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  mixer->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

class SdlAudioDevice : public MixerDevice {
 public:
  SdlAudioDevice(SDL_AudioDeviceID id, std::unique_ptr<CallbackTarget> target,
                 const SDL_AudioSpec& spec, Log& log)
      : MixerDevice(spec.freq, log), mId(id), mTarget(std::move(target)), mFrames(spec.samples) {
    mTarget->mixer = &mixer();
    SDL_PauseAudioDevice(mId, 0);
  }
  ~SdlAudioDevice() override {
    // Closing waits for a running callback; the mixer and the clips outlive it.
    SDL_CloseAudioDevice(mId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Suspend() override { SDL_PauseAudioDevice(mId, 1); }
  void Resume() override { SDL_PauseAudioDevice(mId, 0); }
  std::string Describe() const override {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("SDL audio (") + (driver ? driver : "?") + "), " +
           std::to_string(sampleRate()) + " Hz, " + std::to_string(mFrames) + "-frame buffer";
  }

 private:
  SDL_AudioDeviceID mId;
  std::unique_ptr<CallbackTarget> mTarget;
  int mFrames;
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
