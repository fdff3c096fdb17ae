// MusicController: the game's background music, one per program run, kept across scene
// changes and reached through Instance. Pausing and muting only fade the volume towards zero
// and back, at m_VolumeFadeRate per second of real time (independent of the game's time
// scale); the music itself never stops, so it stays in step whatever the game does.
// The intro plays once and the loop follows it seamlessly: both are scheduled on the audio
// clock, one frame after the controller starts.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/scene/fields.h"

class MusicController : public Component {
 public:
  static void DescribeFields(FieldTable<MusicController>& t);

  /// The live music controller, or nullptr.
  static MusicController* Instance() { return msInstance; }

  // Static operations; each does nothing when no controller exists.
  static void PauseMusic();
  static void ResumeMusic();
  static void SetMuted(bool muted);
  /// True when a controller exists and its music is muted.
  static bool IsMuted();

  bool musicPaused() const { return m_MusicPaused; }
  void SetMusicPaused(bool paused) { m_MusicPaused = paused; }
  bool musicMuted() const { return m_MusicMuted; }
  void SetMusicMuted(bool muted) { m_MusicMuted = muted; }
  /// 0 when paused, else 1.
  float logicalVolume() const { return m_MusicPaused ? 0.0f : 1.0f; }
  /// 0 when muted, else 1.
  float maxVolume() const { return m_MusicMuted ? 0.0f : 1.0f; }
  /// The volume applied to both players now, 0 to 1.
  float currentVolume() const { return mCurVolume; }
  AudioSource* introAudioSource() const { return m_IntroAudioSource; }
  AudioSource* loopAudioSource() const { return m_LoopAudioSource; }

 protected:
  /// Becomes the Instance (kept across scene changes) or, when one exists, destroys its
  /// whole object.
  void Awake() override;
  /// Starts the routine that, one frame later, schedules the intro and the loop on the audio
  /// clock (only the loop, at once, when no game manager runs).
  void Start() override;
  /// Moves the volume towards min(logicalVolume, maxVolume) by the real time since the last
  /// frame times the fade rate, never past the target; while the music is scheduled but not
  /// heard yet, straight to the target.
  void Update() override;
  void OnDestroy() override;

 private:
  static MusicController* msInstance;  // non-owning

  void ScheduleMusic();
  void ApplyVolume();

  AudioSource* m_IntroAudioSource = nullptr;  // plays the intro once; non-owning
  AudioSource* m_LoopAudioSource = nullptr;   // repeats the loop; non-owning
  float m_InitialPlayDelay = 0.2f;            // seconds on the audio clock before the intro starts
  float m_VolumeFadeRate = 2.0f;              // volume per second: a full fade takes 0.5 s
  bool m_MusicPaused = false;                 // authored starting value
  bool m_MusicMuted = false;                  // from the stored sound setting at creation
  float mCurVolume = 0.0f;
  float mLastTime = 0.0f;       // real seconds of the last volume update
  double mFirstHeardAt = -1.0;  // audio clock of the music's first sample once scheduled ahead
};
