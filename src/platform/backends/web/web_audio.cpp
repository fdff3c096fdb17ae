#include "platform/backends/web/web_audio.h"

#include "platform/audio/audio_clip.h"

// Implemented in web_audio.js (an Emscripten JavaScript library).
extern "C" {
int innerline_audio_open();
double innerline_audio_time();
int innerline_audio_buffer(const float* stereo, int frames, int rate);
int innerline_audio_play(int buffer, double when, int loop, float volume, float rate);
void innerline_audio_set_volume(int voice, float volume);
void innerline_audio_stop(int voice);
int innerline_audio_is_playing(int voice);
void innerline_audio_set_master(float volume);
void innerline_audio_suspend();
void innerline_audio_resume();
}

namespace {

// Clips become audio buffers at their own rate (the browser resamples as it plays); voices are
// buffer sources started with start(when) on the context's clock, each through its own gain
// node into the master gain. Nothing is mixed in WebAssembly, so nothing is buffered on our
// side: a sound started now is heard with the context's own output latency only.
class WebAudioDevice : public AudioDevice {
 public:
  explicit WebAudioDevice(int contextRate) : mContextRate(contextRate) {}

  int sampleRate() const override { return 0; }
  double Clock() const override { return innerline_audio_time(); }
  void Prepare(AudioClip& clip) override {
    clip.deviceHandle =
        innerline_audio_buffer(clip.data(), static_cast<int>(clip.samples()), clip.frequency());
  }
  VoiceId Play(const AudioClip& clip, double when, bool loop, float volume, float rate) override {
    if (clip.deviceHandle < 0) return kNoVoice;
    return innerline_audio_play(clip.deviceHandle, when, loop ? 1 : 0, volume, rate);
  }
  void SetVolume(VoiceId voice, float volume) override { innerline_audio_set_volume(voice, volume); }
  void Stop(VoiceId voice) override { innerline_audio_stop(voice); }
  bool IsPlaying(VoiceId voice) const override { return innerline_audio_is_playing(voice) != 0; }
  void SetMasterVolume(float volume) override { innerline_audio_set_master(volume); }
  void Suspend() override { innerline_audio_suspend(); }
  void Resume() override { innerline_audio_resume(); }
  std::string Describe() const override {
    return "Web Audio, " + std::to_string(mContextRate) + " Hz (starts with the first gesture)";
  }

 private:
  int mContextRate;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenWebAudioDevice(Log& /*log*/, std::string& error) {
  const int rate = innerline_audio_open();
  if (rate <= 0) {
    error = "this browser has no Web Audio API";
    return nullptr;
  }
  return std::make_unique<WebAudioDevice>(rate);
}
