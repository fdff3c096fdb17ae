#include "app/game_status.h"

#include "gameplay/player.h"
#include "walls/wall.h"

BallStatus QueryBall() {
  BallStatus status;
  const Player* ball = Player::Active();
  if (!ball) return status;
  status.exists = true;
  status.position = ball->transform().position().xy();
  status.result = ball->won() ? "win" : ball->dead() ? "dead" : "running";
  if (ball->wall) {
    status.wall = ball->wall->gameObject()->name();
    status.wallPosition = ball->wallPosition;
  }
  return status;
}
