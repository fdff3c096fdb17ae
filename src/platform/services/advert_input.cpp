#include "platform/services/advert_input.h"

#include "platform/input/input.h"
#include "platform/services/services.h"

void AdvertInput::OnInput(InputState& input) {
  AdService& ads = mServices.ads();
  if (!ads.IsShowing()) return;
  const bool space = input.GetKeyDown(KeyCode::Space) && !input.IsKeyClaimed(KeyCode::Space);
  bool touch = false;
  for (const Touch& t : input.touches())
    touch |= t.phase == TouchPhase::Began && !input.IsTouchClaimed(t.fingerId);
  if (!(space || touch) || !ads.TakePress()) return;
  if (space) input.ClaimKey(KeyCode::Space);
  for (const Touch& t : input.touches())
    if (t.phase == TouchPhase::Began) input.ClaimTouch(t.fingerId);
}
