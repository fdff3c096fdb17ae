#include "screens/fade_to_black.h"

#include "platform/scene/fields.h"

namespace {
constexpr std::string_view kHideTrigger = "Hide";
}

void FadeToBlack::StartFading(std::function<void()> onComplete) {
  mOnComplete = std::move(onComplete);
  // Activation starts the authored fade to black. An overlay still fading to clear would end
  // inactive without ever reporting black, so it turns round and fades to black again.
  Animation* animation = GetComponent<Animation>();
  if (gameObject()->activeSelf() && animation && IsFadingToClear(*animation)) {
    animation->Play(animation->defaultClip);
    return;
  }
  gameObject()->SetActive(true);
}

void FadeToBlack::Hide() {
  Animation* animation = GetComponent<Animation>();
  if (!gameObject()->activeInHierarchy() || !animation || !animation->hasClips()) return;
  // A second Hide while the fade to clear runs would start it over from black.
  if (IsFadingToClear(*animation)) return;
  animation->SetTrigger(kHideTrigger);
}

void FadeToBlack::OnFadeComplete() {
  if (!mOnComplete) return;
  // Emptied before the call, so a callback that starts the next fade keeps its own slot.
  std::function<void()> run = std::move(mOnComplete);
  mOnComplete = nullptr;
  run();
}

void FadeToBlack::OnHideComplete() {
  gameObject()->SetActive(false);
}

bool FadeToBlack::OnAnimationEvent(std::string_view method) {
  if (method == "OnFadeComplete") {
    OnFadeComplete();
  } else if (method == "OnHideComplete") {
    OnHideComplete();
  } else {
    return false;
  }
  return true;
}

bool FadeToBlack::IsFadingToClear(const Animation& animation) {
  const std::string_view playing = animation.playing();
  if (playing.empty()) return false;
  for (const AnimationClip& clip : animation.clips)
    if (clip.name == playing) return clip.trigger == kHideTrigger || clip.name == kHideTrigger;
  return false;
}

void FadeToBlackScreen::RegisterTypes(ComponentRegistry& registry) {
  registry.Register<FadeToBlack>("FadeToBlack");
}

void FadeToBlackScreen::StartFading(GameObject& overlay, std::function<void()> onComplete) {
  if (auto* fade = overlay.GetComponent<FadeToBlack>())
    fade->StartFading(std::move(onComplete));
  else if (onComplete)
    onComplete();  // no overlay to wait for: the level changes at once
}

void FadeToBlackScreen::Hide(GameObject& overlay) {
  if (auto* fade = overlay.GetComponent<FadeToBlack>())
    fade->Hide();
  else
    overlay.SetActive(false);
}
