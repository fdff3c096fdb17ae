#include "audio/audio_settings_button.h"

#include "audio/music_controller.h"
#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/store/store.h"

void AudioSettingsButton::DescribeFields(FieldTable<AudioSettingsButton>& t) {
  t.Add("m_SoundOn", &AudioSettingsButton::m_SoundOn)
      .Add("m_MusicOff", &AudioSettingsButton::m_MusicOff)
      .Add("m_SoundOff", &AudioSettingsButton::m_SoundOff);
}

void AudioSettingsButton::Start() {
  mMutedState = PlayerPrefs::GetInt(ksMutedStateKey, 0);
  ApplyState();
}

void AudioSettingsButton::OnClick() {
  mMutedState = (mMutedState + 1) % 3;
  PlayerPrefs::SetInt(ksMutedStateKey, mMutedState);
  // Written at once: a phone may end the app at any moment after this.
  PlayerPrefs::Save();
  ApplyState();
}

// Master volume, then the music, then the icon.
void AudioSettingsButton::ApplyState() {
  const int state = mMutedState == 1 || mMutedState == 2 ? mMutedState : 0;
  gameObject()->engine().audio().SetMasterVolume(state == 2 ? 0.0f : 1.0f);
  if (MusicController* music = MusicController::Instance()) music->SetMusicMuted(state != 0);
  mIcon = state == 0 ? Icon::SoundOn : state == 1 ? Icon::MusicOff : Icon::SoundOff;
}

const std::string& AudioSettingsButton::iconPicture() const {
  switch (mIcon) {
    case Icon::MusicOff:
      return m_MusicOff;
    case Icon::SoundOff:
      return m_SoundOff;
    case Icon::SoundOn:
      break;
  }
  return m_SoundOn;
}
