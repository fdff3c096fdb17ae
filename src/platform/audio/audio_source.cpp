/*
 * Plays one clip for a scene object through the engine's output device, and reads clip references
 * from scene JSON. Every start goes through PlayScheduled, which ends the previous voice first;
 * the voice id it keeps is what SetVolume, Stop and isPlaying act on. A new clip or loop flag
 * counts from the next start, while a new volume reaches the running voice.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"

void ReadValue(const nlohmann::json& j, std::shared_ptr<const AudioClip>& out, ReadContext& ctx) {
  static constexpr std::string_view kPrefix = "clip:";
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  // The type test comes first because get_ref throws on a value that is not a string.
  if (!j.is_string() || !j.get_ref<const std::string&>().starts_with(kPrefix))
    return ctx.Expected("a clip reference \"clip:FILE\" (FILE under assets/sounds)", j);
  const std::string name = j.get<std::string>().substr(kPrefix.size());
  if (!IsNameInsideAssets(name))
    return ctx.Error("\"" + j.get<std::string>() + "\" names a file outside the assets folder");
  ObjectHost* engine = ctx.assets().host();
  if (!engine) return ctx.Error("clip \"" + name + "\": no engine runs to load it");
  std::string error;
  out = engine->Part<Audio>().LoadClip(name, error);
  if (!out) ctx.Error("clip sounds/" + name + ": " + error);
}

void AudioSource::DescribeFields(FieldTable<AudioSource>& t) {
  t.Add("clip", &AudioSource::m_Clip)
      .Add("loop", &AudioSource::m_Loop)
      .Add("volume", &AudioSource::m_Volume)
      .Range(0, 1);
}

void AudioSource::SetVolume(float volume) {
  // Callers may set the same volume every frame; the voice already has it.
  const float clamped = std::clamp(volume, 0.0f, 1.0f);
  if (clamped == m_Volume) return;
  m_Volume = clamped;
  if (mVoice != kNoVoice) gameObject()->host().Part<Audio>().device().SetVolume(mVoice, m_Volume);
}

void AudioSource::Play() {
  PlayScheduled(kStartNow);
}

void AudioSource::PlayScheduled(double time) {
  Stop();
  if (!m_Clip) return;
  Audio& audio = gameObject()->host().Part<Audio>();
  // Recorded even if the device then has no voice left; a negative time is noted as the clock's
  // present reading.
  mStartTime = time < 0.0 ? audio.dspTime() : time;
  mVoice = audio.device().Play(*m_Clip, time, m_Loop, m_Volume, 1.0f);
}

void AudioSource::Stop() {
  if (mVoice == kNoVoice) return;
  gameObject()->host().Part<Audio>().device().Stop(mVoice);
  mVoice = kNoVoice;
}

bool AudioSource::isPlaying() const {
  // A clip that ends by itself leaves mVoice set, so the device has to be asked.
  return mVoice != kNoVoice && gameObject()->host().Part<Audio>().device().IsPlaying(mVoice);
}

void AudioSource::OnDestroy() {
  Stop();
}
