// Where the ball and the level hand over to the game manager.
//
// The game manager (screens, level loading, pause) is not part of this build yet, so every
// function here answers "no game manager": a level always runs on its own, the way a level
// scene opened by itself does. Each function is the single point at which the ball or the
// level asks for the manager; when it arrives, each body becomes one call on its instance and
// the callers stay as they are.
#pragma once

namespace GameManagerLink {

/// Whether a game manager runs the game. False: levels run on their own.
bool Exists();

/// Whether the game manager has halted play (its GamePaused). False without a manager.
bool GamePaused();

/// Hands a death over to the manager's game-over path (OnGameOver). Returns false when there
/// is no manager: the level simply stays, with its restart key available.
bool OnGameOver();

/// Hands a win over to the manager's level-completed path (OnLevelCompleted), which records
/// progress. Returns false when there is no manager: the caller moves on to the next scene.
bool OnLevelCompleted();

}  // namespace GameManagerLink
