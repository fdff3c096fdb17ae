/*
 * Ties the button's click to the game manager while enabled, looking the manager up at each click.
 */
#include "screens/start_game_button.h"

#include "flow/game_manager.h"
#include "platform/ui/selectable.h"

void StartGameButton::OnEnable() {
  auto* button = GetComponent<Button>();
  if (!button) return;
  mClicked = button->onClick.Subscribe([] {
    if (GameManager* manager = GameManager::Instance()) manager->OnStartGameBtn();
  });
}
