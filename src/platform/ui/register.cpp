/*
 * Ties each UI component class to the string name the registry knows it by; a name changed here
 * must also change wherever components are requested by that name.
 */
#include "platform/ui/register.h"

#include "platform/scene/loader.h"
#include "platform/ui/active_binding.h"
#include "platform/ui/animation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

void RegisterUiTypes(ComponentRegistry& r) {
  r.Register<Canvas>("Canvas");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<RectTransform>("RectTransform");
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
  r.Register<Toggle>("Toggle");
  r.Register<Animation>("Animation");
  r.Register<ActiveBinding>("ActiveBinding");
}
