// AudioSettingsButton: the main menu's sound button. Each click cycles the sound setting
// through 0 everything on, 1 music off, 2 all sound off; the setting is kept in the store under
// "MutedState" and shown by one of three icons.
//
//   state | master volume | music muted | icon
//   0     | 1             | no          | m_SoundOn
//   1     | 1             | yes         | m_MusicOff
//   2     | 0             | yes         | m_SoundOff
//
// Any other stored value behaves as 0. The master volume changes at once; the music controller
// fades the music by itself.
#pragma once

#include <string>

#include "platform/scene/loader.h"
#include "platform/core/object.h"

class AudioSettingsButton : public Component {
 public:
  static constexpr const char* ksMutedStateKey = "MutedState";

  enum class Icon { SoundOn, MusicOff, SoundOff };

  static void DescribeFields(FieldTable<AudioSettingsButton>& t);

  /// The button was clicked: the next state, stored and applied.
  void OnClick();

  int mutedState() const { return mMutedState; }
  /// The icon the state shows.
  Icon icon() const { return mIcon; }
  /// The picture of the shown icon (assets/pictures/NAME.png).
  const std::string& iconPicture() const;

 protected:
  /// Reads the stored state (0 when none) and applies it.
  void Start() override;

 private:
  void ApplyState();

  std::string m_SoundOn = "sound_on";    // picture of state 0
  std::string m_MusicOff = "music_off";  // picture of state 1
  std::string m_SoundOff = "sound_off";  // picture of state 2
  int mMutedState = 0;
  Icon mIcon = Icon::SoundOn;
};
