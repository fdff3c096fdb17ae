// Where the ball and the level hand over to the game manager. The manager (flow/, above this
// folder) registers itself here while it lives; without one, a level runs on its own, the way
// a level scene opened by itself does.
#pragma once

namespace GameManagerLink {

/// What the ball and the level ask of a game manager.
class Manager {
 public:
  virtual ~Manager() = default;
  virtual bool GamePaused() const = 0;
  virtual void OnGameOver() = 0;
  virtual void OnLevelCompleted() = 0;
};

/// Registers the live manager (nullptr: none). Not owned.
void Register(Manager* manager);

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
