/*
 * Places the game camera from the ball's height and tells the background how far up the level that
 * is. The ball's start position goes through the same routine as its position in play, so both use
 * one rule.
 */
#include "gameplay/camera_follow.h"

#include <algorithm>

#include "gameplay/game_camera.h"
#include "gameplay/level.h"
#include "walls/wall.h"

void UpdateCameraForBall(GameCamera* gameCamera, float yOffsetCamera, float playerPosY) {
  if (!gameCamera) return;
  Transform& t = gameCamera->transform();
  const Vector3 p = t.position();
  t.SetPosition({p.x, yOffsetCamera + playerPosY, p.z});
  const Level* level = Level::Active();
  if (!level) return;
  const float band = level->m_LevelMaxY - level->m_LevelMinY;
  // A band of no height has no inside: the ball is at its bottom until it is above it.
  const float t01 = band != 0.0f ? (playerPosY - level->m_LevelMinY) / band
                                 : (playerPosY > level->m_LevelMinY ? 1.0f : 0.0f);
  // With a band from 0 to 10, a ball at 2.5 gives 0.25; at 12 the camera still follows but the
  // gradient stays at 1.
  gameCamera->UpdateGradient(std::clamp(t01, 0.0f, 1.0f));
}

// The gradient is measured against Level::Active(), not `level`, so make `level` active first.
void SetCameraToStartPos(Level* level, GameCamera* gameCamera, float radius, float yOffsetCamera) {
  if (!level || !level->m_StartWall) return;
  Vector3 p;
  if (level->m_StartWall->GetInnerPosition(radius, radius, p))
    UpdateCameraForBall(gameCamera, yOffsetCamera, p.y);
}
