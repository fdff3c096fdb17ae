/*
 * Plays an intro followed by a loop and shapes what is heard through the volume alone. The static
 * calls set or read flags on the live instance; Update turns those flags into a target, moves
 * mCurVolume towards it and lets ApplyVolume hand the result to both players. Awake has to come
 * first, since it sets the starting volume and the time from which the first fade step is
 * measured. ScheduleMusic runs from the routine that Start creates.
 */
#include "audio/music_controller.h"

#include <algorithm>

#include "audio/audio_settings_button.h"
#include "platform/audio/audio.h"
#include "platform/core/engine_locals.h"
#include "platform/core/time.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_singleton.h"
#include "platform/store/store.h"
#include "session/game_manager_link.h"

MusicController* MusicController::msInstance =
    (EngineLocals::Register(MusicController::msInstance), nullptr);

void MusicController::DescribeFields(FieldTable<MusicController>& t) {
  t.Add("m_IntroAudioSource", &MusicController::m_IntroAudioSource)
      .Add("m_LoopAudioSource", &MusicController::m_LoopAudioSource)
      .Add("m_InitialPlayDelay", &MusicController::m_InitialPlayDelay)
      .Range(0, 3600)
      .Add("m_VolumeFadeRate", &MusicController::m_VolumeFadeRate)
      .Range(0, 1e4)
      .Add("m_MusicPaused", &MusicController::m_MusicPaused);
}

void MusicController::PauseMusic() {
  if (msInstance) msInstance->SetMusicPaused(true);
}

void MusicController::ResumeMusic() {
  if (msInstance) msInstance->SetMusicPaused(false);
}

void MusicController::SetMuted(bool muted) {
  if (msInstance) msInstance->SetMusicMuted(muted);
}

bool MusicController::IsMuted() {
  return msInstance && msInstance->musicMuted();
}

void MusicController::Awake() {
  // A duplicate stops here, before it reads the store or touches the volume of its players.
  if (!ClaimSceneSingleton(msInstance, *this)) return;
  // Music switched off in an earlier session stays off from the first sample, before any
  // sound button shows (a screen such as the privacy notice may come first).
  const int soundState =
      gameObject()->engine().store().GetInt(AudioSettingsButton::ksMutedStateKey, 0);
  // Both 1 and 2 count as muted; any other value, including the default 0 for a missing key,
  // leaves the music on.
  m_MusicMuted = soundState == 1 || soundState == 2;
  // Starting at the target avoids a fade at launch: muted gives min(1, 0) = 0, otherwise the
  // authored pause flag decides.
  mCurVolume = std::min(logicalVolume(), maxVolume());
  ApplyVolume();
  // Without this the first Update would measure its step from 0 and could jump a whole fade at
  // once.
  mLastTime = Time::realtimeSinceStartup();
}

void MusicController::Start() {
  StartRoutine(Wait::Frame(), [this] { ScheduleMusic(); });
}

void MusicController::ScheduleMusic() {
  if (!m_LoopAudioSource || !m_LoopAudioSource->clip()) {
    Debug::LogContentError("MusicController: m_LoopAudioSource has no player or no clip; no music" +
                           ContentOrigin(*gameObject()));
    return;
  }
  Audio& audio = gameObject()->engine().audio();
  // A level run on its own: the loop alone, at once.
  if (!GameManagerLink::Exists()) {
    m_LoopAudioSource->Play();
    // Read after Play, which sets the loop going. mFirstHeardAt keeps its -1 on this path, so
    // Update fades from the beginning.
    audio.SetMusicStart(m_LoopAudioSource->scheduledTime());
    return;
  }
  if (!m_IntroAudioSource || !m_IntroAudioSource->clip()) {
    Debug::LogContentError(
        "MusicController: m_IntroAudioSource has no player or no clip; no music" +
        ContentOrigin(*gameObject()));
    return;
  }
  const AudioClip& intro = *m_IntroAudioSource->clip();
  // The cast makes this a floating-point division: 441000 samples at 44100 per second give exactly
  // 10 s.
  const double introLength = static_cast<double>(intro.samples()) / intro.frequency();
  // Both players are timed from this one reading of the clock, so no gap can open between them: at
  // 5.0 with a delay of 0.2 the intro starts at 5.2 and a 10 s intro puts the loop at 15.2.
  const double t0 = audio.dspTime() + m_InitialPlayDelay;
  m_IntroAudioSource->PlayScheduled(t0);
  m_LoopAudioSource->PlayScheduled(t0 + introLength);
  audio.SetMusicStart(t0);
  mFirstHeardAt = t0;
}

void MusicController::ApplyVolume() {
  if (m_IntroAudioSource) m_IntroAudioSource->SetVolume(mCurVolume);
  if (m_LoopAudioSource) m_LoopAudioSource->SetVolume(mCurVolume);
}

void MusicController::Update() {
  const float now = Time::realtimeSinceStartup();
  // At a rate of 2, a frame of 0.02 s moves the volume by 0.04.
  const float step = (now - mLastTime) * m_VolumeFadeRate;
  mLastTime = now;
  // Both volumes are 0 or 1, so the target is 1 just when the music is neither paused nor muted.
  const float target = std::min(logicalVolume(), maxVolume());
  // Until the scheduled music is heard a fade has nothing to soften: it starts at the volume
  // last asked for.
  const bool heard = gameObject()->engine().audio().dspTime() >= mFirstHeardAt;
  if (!heard)
    mCurVolume = target;
  else if (mCurVolume < target)
    mCurVolume = std::min(mCurVolume + step, target);
  else if (mCurVolume > target)
    mCurVolume = std::max(mCurVolume - step, target);
  ApplyVolume();
}

void MusicController::OnDestroy() {
  ReleaseSceneSingleton(msInstance, *this);
}
