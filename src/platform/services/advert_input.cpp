#include "platform/services/advert_input.h"

#include "platform/input/input.h"
#include "platform/services/services.h"

void AdvertInput::OnInput(InputState& input) {
  AdService& ads = mServices.ads();
  if (!ads.IsShowing()) return;
  auto pressed = [&input](KeyCode key) {
    return input.GetKeyDown(key) && !input.IsKeyClaimed(key);
  };
  // The keys that press a button close it (Space, Return, the gamepad's A), and so does the
  // back key (Escape, the gamepad's B), instead of sending the game to the background.
  constexpr KeyCode kCloseKeys[] = {KeyCode::Space, KeyCode::Return, KeyCode::JoystickButton0,
                                    KeyCode::Escape};
  bool key = false;
  for (KeyCode k : kCloseKeys) key |= pressed(k);
  bool touch = false;
  for (const Touch& t : input.touches())
    touch |= t.phase == TouchPhase::Began && !input.IsTouchClaimed(t.fingerId);
  if (!(key || touch) || !ads.TakePress()) return;
  for (KeyCode k : kCloseKeys)
    if (pressed(k)) input.ClaimKey(k);
  for (const Touch& t : input.touches())
    if (t.phase == TouchPhase::Began) input.ClaimTouch(t.fingerId);
}
