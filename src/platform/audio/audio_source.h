// AudioSource: an audio player on a scene object: a clip, a loop flag and a volume, started at
// once or at a time on the audio clock. Authored as
//   {"type": "AudioSource", "clip": "clip:music/loop.ogg", "loop": true, "volume": 1}
// with the clip's file relative to assets/sounds.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/core/object.h"
#include "platform/scene/loader.h"

/// Reads "clip:FILE" and loads the clip through the running engine's audio; a missing or broken
/// file is a load error naming it.
void ReadValue(const nlohmann::json& j, std::shared_ptr<const AudioClip>& out, ReadContext& ctx);

class AudioSource : public Component {
 public:
  static void DescribeFields(FieldTable<AudioSource>& t);

  const AudioClip* clip() const { return m_Clip.get(); }
  void SetClip(std::shared_ptr<const AudioClip> clip) { m_Clip = std::move(clip); }
  bool loop() const { return m_Loop; }
  void SetLoop(bool loop) { m_Loop = loop; }
  /// 0 to 1; a playing voice follows at once.
  float volume() const { return m_Volume; }
  void SetVolume(float volume);

  /// Starts the clip now (stopping what this player played before).
  void Play();
  /// Starts the clip at `time` seconds on the audio clock (Audio::dspTime).
  void PlayScheduled(double time);
  void Stop();
  /// Whether the clip is scheduled or sounding.
  bool isPlaying() const;
  /// Where it starts (or started) on the audio clock; negative when never started.
  double scheduledTime() const { return mStartTime; }

 protected:
  void OnDestroy() override;

 private:
  std::shared_ptr<const AudioClip> m_Clip;
  bool m_Loop = false;
  float m_Volume = 1.0f;
  VoiceId mVoice = kNoVoice;
  double mStartTime = -1.0;
};
