// The fade overlay (template: assets/prefabs/screens/FadeToBlack.json), no view-model.
// FadeToBlack: the full-screen overlay that fades the picture to black, says when it is black,
// and fades back to clear on request; every level change goes through it. Activating the
// overlay's object starts its authored fade-to-black animation, which ends by calling
// OnFadeComplete; the trigger "Hide" plays the fade to clear, which ends by calling
// OnHideComplete.
//
//   inactive (clear) -> StartFading -> fading to black -> OnFadeComplete (callback, once)
//   -> black -> Hide -> fading to clear -> OnHideComplete -> inactive
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/object.h"
#include "platform/ui/animation.h"

class ComponentRegistry;

class FadeToBlack : public Component, public AnimationEventReceiver {
 public:
  /// Fades to black, then runs `onComplete` once. A later call before black replaces it.
  void StartFading(std::function<void()> onComplete);
  /// Fades back to clear when the overlay is showing and has its animations; else nothing.
  void Hide();
  /// The end of the fade to black: runs and empties the completion slot.
  void OnFadeComplete();
  /// The end of the fade to clear: deactivates the overlay.
  void OnHideComplete();

  /// "OnFadeComplete" and "OnHideComplete", called by the overlay's animations.
  bool OnAnimationEvent(std::string_view method) override;

 private:
  /// The clip that the trigger "Hide" started is playing.
  static bool IsFadingToClear(const Animation& animation);

  std::function<void()> mOnComplete;  // what to run once the overlay is fully black
};

/// The overlay as one of the screens (screens/screen_list.h): its template, its type and what
/// the game manager asks of it (flow/game_manager_ports.h).
struct FadeToBlackScreen {
  static constexpr const char* ksTemplate = "screens/FadeToBlack";

  static void RegisterTypes(ComponentRegistry& registry);
  /// FadeToBlack.StartFading; without the behaviour, `onComplete` runs at once.
  static void StartFading(GameObject& overlay, std::function<void()> onComplete);
  /// FadeToBlack.Hide; without the behaviour the overlay simply goes.
  static void Hide(GameObject& overlay);
};
