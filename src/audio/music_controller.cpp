#include "audio/music_controller.h"

#include "flow/keep_alive.h"

MusicController* MusicController::msInstance = nullptr;

void MusicController::DescribeFields(FieldTable<MusicController>& t) {
  t.Add("m_MusicPaused", &MusicController::m_MusicPaused);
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
  if (msInstance && msInstance != this) {
    Destroy(gameObject());
    return;
  }
  msInstance = this;
  KeepAcrossScenes(*gameObject());
  m_MusicMuted = false;
}

void MusicController::OnDestroy() {
  if (msInstance == this) msInstance = nullptr;
}
