// Where the ball and the level hand over to the game manager. The manager (screens, level
// loading, pause) lives above gameplay, in flow/; it implements GameManagerLink::Manager and
// registers itself while it runs. Without one, every function answers "no game manager": a
// level runs on its own, the way a level scene opened by itself does.
#pragma once

class GameManagerLink {
 public:
  /// What the game manager answers. Calls come from the ball's and the level's frame steps.
  class Manager {
   public:
    virtual ~Manager() = default;
    /// Whether play is halted (a pause screen, an advert).
    virtual bool GamePaused() const = 0;
    /// The ball died: the manager's game-over path.
    virtual void OnGameOver() = 0;
    /// The level was won: the manager records progress and moves on.
    virtual void OnLevelCompleted() = 0;
  };

  /// Registers the running manager (non-owning; unregister before it dies). Replaces any other.
  static void Register(Manager& manager) { msManager = &manager; }
  /// Unregisters `manager` if it is the registered one.
  static void Unregister(const Manager& manager) {
    if (msManager == &manager) msManager = nullptr;
  }

  /// Whether a game manager runs the game. False: levels run on their own.
  static bool Exists() { return msManager != nullptr; }
  /// Whether the game manager has halted play. False without a manager.
  static bool GamePaused() { return msManager && msManager->GamePaused(); }
  /// Hands a death over to the manager's game-over path. Returns false when there is no
  /// manager: the level simply stays, with its restart key available.
  static bool OnGameOver();
  /// Hands a win over to the manager's level-completed path. Returns false when there is no
  /// manager: the caller moves on to the next scene.
  static bool OnLevelCompleted();

 private:
  static Manager* msManager;  // non-owning
};
