/*
 * Samples the active ball and the game manager afresh at each call, keeping nothing in between;
 * the summary line builds on the ball query.
 */
#include "app/game_status.h"

#include <nlohmann/json.hpp>

#include "flow/game_manager.h"
#include "gameplay/player.h"
#include "walls/wall.h"

BallStatus QueryBall() {
  BallStatus status;
  const Player* ball = Player::Active();
  // Without a ball the defaults stand, so exists is false while result still reads "running".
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

std::string SummaryLine(int frames) {
  const BallStatus b = QueryBall();
  const GameManager* manager = GameManager::Instance();
  const GameObject* screen = manager ? manager->ActiveScreen() : nullptr;
  // The ordered type prints the keys as listed here; plain json would sort them by name.
  const nlohmann::ordered_json summary = {
      {"frames", frames},
      {"result", b.result},
      {"ball", {b.position.x, b.position.y}},
      {"screen", screen ? nlohmann::json(screen->name()) : nullptr}};
  return summary.dump();
}
