// AudioSettingsButton: the main menu's sound button. Each click cycles the sound setting
// through 0 everything on, 1 music off, 2 all sound off; the setting is kept in the store under
// "MutedState" and shown by one of three icons on the button's image.
//
//   state | master volume | music muted | icon
//   0     | 1             | no          | m_SoundOn
//   1     | 1             | yes         | m_MusicOff
//   2     | 0             | yes         | m_SoundOff
//
// Any other stored value behaves as 0. The master volume changes at once; the music controller
// fades the music by itself. Authored on an object with a Button:
//   {"type": "AudioSettingsButton", "m_ButtonImage": "#icon", "m_SoundOn": "picture:sound_on",
//    "m_MusicOff": "picture:music_off", "m_SoundOff": "picture:sound_off"}
#pragma once

#include <memory>

#include "platform/binding/observable.h"
#include "platform/core/object.h"
#include "platform/scene/loader.h"
#include "platform/ui/graphic.h"
#include "platform/ui/picture.h"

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
  /// The picture of that icon (nullptr when it is not authored).
  const Picture* iconPicture() const;

 protected:
  /// Reads the stored state (0 when none or not 0, 1 or 2), applies it and listens to the button's
  /// clicks.
  void Start() override;
  void OnDestroy() override { mClicked.Reset(); }

 private:
  void ApplyState();

  Image* m_ButtonImage = nullptr;             // shows the icon; non-owning
  std::shared_ptr<const Picture> m_SoundOn;   // state 0
  std::shared_ptr<const Picture> m_MusicOff;  // state 1
  std::shared_ptr<const Picture> m_SoundOff;  // state 2
  int mMutedState = 0;
  Icon mIcon = Icon::SoundOn;
  Subscription mClicked;
};
