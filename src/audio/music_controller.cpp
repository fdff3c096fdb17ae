#include "audio/music_controller.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/front_doors.h"
#include "platform/scene/scene_singleton.h"

MusicController* MusicController::msInstance = nullptr;

void MusicController::DescribeFields(FieldTable<MusicController>& t) {
  t.Add("m_InitialPlayDelay", &MusicController::m_InitialPlayDelay)
      .Add("m_VolumeFadeRate", &MusicController::m_VolumeFadeRate)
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
  if (!ClaimSceneSingleton(msInstance, *this)) return;
  m_MusicMuted = false;
  mCurVolume = std::min(logicalVolume(), 1.0f);
  mLastTime = Time::realtimeSinceStartup();
}

void MusicController::Update() {
  const float now = Time::realtimeSinceStartup();
  const float step = (now - mLastTime) * m_VolumeFadeRate;
  mLastTime = now;
  const float target = std::min(logicalVolume(), maxVolume());
  if (mCurVolume < target)
    mCurVolume = std::min(mCurVolume + step, target);
  else if (mCurVolume > target)
    mCurVolume = std::max(mCurVolume - step, target);
}

void MusicController::OnDestroy() {
  ReleaseSceneSingleton(msInstance, *this);
}
