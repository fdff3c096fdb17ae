#include "gameplay/player.h"

void Player::Awake() {
  msActive = this;
}

void Player::OnDestroy() {
  if (msActive == this) msActive = nullptr;
}
