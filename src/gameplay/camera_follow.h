// How the ball places the game camera: always yOffsetCamera above it, with the background
// gradient fed by how far up the active level's band the ball is. The ball (Player) calls these
// with its own radius and camera offset.
#pragma once

class GameCamera;
class Level;

/// Moves the camera object to (its x, yOffsetCamera + playerPosY, its z) — no smoothing, no
/// limit — then, if a level is active, feeds the gradient with (playerPosY − m_LevelMinY) /
/// (m_LevelMaxY − m_LevelMinY) clamped to [0, 1]. Does nothing without a game camera.
void UpdateCameraForBall(GameCamera* gameCamera, float yOffsetCamera, float playerPosY);

/// Places the camera for the start of `level` before any ball exists: for a ball centred one
/// radius along the start wall, one radius in from its inner edge. Nothing happens without a
/// level, a start wall, or when the wall cannot give that position.
void SetCameraToStartPos(Level* level, GameCamera* gameCamera, float radius, float yOffsetCamera);
