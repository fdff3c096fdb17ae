#include "audio/audio_settings_button.h"

#include "audio/music_controller.h"
#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/store/store.h"
#include "platform/ui/selectable.h"

void AudioSettingsButton::DescribeFields(FieldTable<AudioSettingsButton>& t) {
  t.Add("m_ButtonImage", &AudioSettingsButton::m_ButtonImage)
      .Add("m_SoundOn", &AudioSettingsButton::m_SoundOn)
      .Add("m_MusicOff", &AudioSettingsButton::m_MusicOff)
      .Add("m_SoundOff", &AudioSettingsButton::m_SoundOff);
}

void AudioSettingsButton::Start() {
  // A stored value the button never writes behaves as 0, for the icon and for the next click.
  const int stored = gameObject()->engine().store().GetInt(ksMutedStateKey, 0);
  mMutedState = stored >= 0 && stored <= 2 ? stored : 0;
  ApplyState();
  if (auto* button = GetComponent<Button>())
    mClicked = button->onClick.Subscribe([this] { OnClick(); });
}

void AudioSettingsButton::OnClick() {
  mMutedState = (mMutedState + 1) % 3;
  gameObject()->engine().store().SetInt(ksMutedStateKey, mMutedState);
  // Written at once: a phone may end the app at any moment after this.
  gameObject()->engine().store().Save();
  ApplyState();
}

// Master volume, then the music, then the icon.
void AudioSettingsButton::ApplyState() {
  const int state = mMutedState;  // 0, 1 or 2: Start and OnClick keep it so
  gameObject()->engine().audio().SetMasterVolume(state == 2 ? 0.0f : 1.0f);
  if (MusicController* music = MusicController::Instance()) music->SetMusicMuted(state != 0);
  mIcon = state == 0 ? Icon::SoundOn : state == 1 ? Icon::MusicOff : Icon::SoundOff;
  if (m_ButtonImage) {
    const std::shared_ptr<const Picture>& picture = mIcon == Icon::SoundOn    ? m_SoundOn
                                                    : mIcon == Icon::MusicOff ? m_MusicOff
                                                                              : m_SoundOff;
    m_ButtonImage->picture = picture;
  }
}

const Picture* AudioSettingsButton::iconPicture() const {
  switch (mIcon) {
    case Icon::MusicOff:
      return m_MusicOff.get();
    case Icon::SoundOff:
      return m_SoundOff.get();
    case Icon::SoundOn:
      break;
  }
  return m_SoundOn.get();
}
