/*
 * Offers a new press to a showing advert ahead of the game and claims it only once TakePress
 * accepts it, so a refused press still reaches later handlers.
 */
#include "platform/services/advert_input.h"

#include "platform/input/input.h"
#include "platform/services/services.h"

void AdvertInput::OnInput(InputState& input) {
  AdService& ads = mServices.ads();
  if (!ads.IsShowing()) return;
  auto pressed = [&input](KeyCode key) {
    return input.GetKeyDown(key) && !input.IsKeyClaimed(key);
  };
  const bool space = pressed(KeyCode::Space);
  // The back key closes the advert too, instead of sending the game to the background.
  const bool escape = pressed(KeyCode::Escape);
  bool touch = false;
  for (const Touch& t : input.touches())
    touch |= t.phase == TouchPhase::Began && !input.IsTouchClaimed(t.fingerId);
  // TakePress comes last because it may close the advert; it must run only for a real press.
  if (!(space || escape || touch) || !ads.TakePress()) return;
  if (space) input.ClaimKey(KeyCode::Space);
  if (escape) input.ClaimKey(KeyCode::Escape);
  for (const Touch& t : input.touches())
    if (t.phase == TouchPhase::Began) input.ClaimTouch(t.fingerId);
}
