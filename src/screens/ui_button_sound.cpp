/*
 * Both pointer events go through one check, which stays silent for an empty id or a widget that is
 * not interactable.
 */
#include "screens/ui_button_sound.h"

#include "audio/sound_effects.h"
#include "platform/scene/loader.h"
#include "platform/ui/selectable.h"

void UIButtonSound::DescribeFields(FieldTable<UIButtonSound>& t) {
  t.Add("m_PointerDownSfx", &UIButtonSound::m_PointerDownSfx)
      .Add("m_ClickSfx", &UIButtonSound::m_ClickSfx);
}

void UIButtonSound::OnPointerDown(const PointerEventData& /*e*/) {
  PlayIfPressable(m_PointerDownSfx);
}

void UIButtonSound::OnPointerClick(const PointerEventData& /*e*/) {
  PlayIfPressable(m_ClickSfx);
}

// Interactability is read at the moment of each event, so a button disabled between pointer-down
// and click makes the first sound but not the second.
void UIButtonSound::PlayIfPressable(const std::string& id) const {
  // An object without a selectable widget always plays.
  if (const Selectable* widget = GetComponent<Selectable>(); widget && !widget->IsInteractable())
    return;
  if (id.empty()) return;
  SoundEffects::Play(id);
}
