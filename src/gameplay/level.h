// The level object: the active level, its walls and goal, its vertical band and identity. It
// puts the ball on the start wall and the start module at the start wall's beginning; a level
// scene that runs on its own (no game manager) also links itself, makes its ball and, when the
// scene has none, its camera, and restarts on Escape.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/wall_hit.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "walls/wall_seams.h"

class Goal;
class LevelRayIndex;
class Player;
class Wall;
template <class T>
class FieldTable;

class Level : public Component, public WallsInPlay {
 public:
  Level();
  ~Level() override;

  /// The active level, or none.
  static Level* Active() { return msActive; }

  float levelMaxY() const { return m_LevelMaxY; }
  void SetLevelMaxY(float value) { m_LevelMaxY = value; }
  float levelMinY() const { return m_LevelMinY; }
  void SetLevelMinY(float value) { m_LevelMinY = value; }
  Wall* startWall() const { return m_StartWall; }
  bool isDummy() const { return m_IsDummy; }
  const std::string& hash() const { return m_Hash; }
  /// The level's 0-based index: its scene's build index minus the settings' levelSceneStartIdx
  /// (negative for a scene loaded from a file outside the build list).
  int levelIndex() const;

  /// Makes this level the active one.
  void MakeActive();

  /// The scene file (by path) that plays itself again, as a level opened from a link does:
  /// after a death a tap or Space replays it, and a win replays it instead of moving on. Empty
  /// (the default) for none.
  static void SetReplayedScene(std::string path) { msReplayedScene = std::move(path); }
  /// Whether this level's scene is the one that plays itself again.
  bool replaysItself() const;
  /// Loads this level's scene again (what Escape does for a level on its own).
  void Reload();
  /// For a level that plays itself again: a press after the ball died reloads it.
  void Update() override;

  /// Gathers every Wall of the root objects and their descendants (inactive ones included, in
  /// hierarchy order, root by root), then the goal. Links at most once: later calls do nothing.
  /// Logs an error unless exactly one goal was found; the walls stay linked either way.
  void LinkRootObjects(const std::vector<GameObject*>& rootObjects);
  /// Puts `player` on the start wall, one radius along it, trail cleared. Nothing when
  /// movePlayerToWall is false. Without a start wall the ball is left without a wall.
  void Start(Player* player, bool movePlayerToWall);
  /// The start of play, the same for the game manager and for a level run on its own: the
  /// settings' player template instantiated on the start wall and this level started with its
  /// ball (the ball's own Start then resumes the music). Returns the ball's object, or nullptr
  /// after logging why there is none; `who` begins that line ("GameManager", "Level").
  GameObject* StartPlayer(const std::string& who);
  /// The ball placed by Start, or none.
  Player* player() const { return mPlayer; }

  /// The linked walls, in link order; none before LinkRootObjects.
  const std::optional<std::vector<Wall*>>& walls() const { return mWalls; }
  /// The level's goal when exactly one was found at linking, else none.
  Goal* goal() const { return mGoal; }

  /// The first crossing of the ray from -> to (world coordinates) with any linked wall, for a
  /// ball of radius extraRadius; epsilonPhi (a distance) lengthens every edge at both ends. On
  /// equal lambdas the wall linked first wins. No hit before linking.
  WallHit GetRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                             float epsilonPhi) const override;
  /// The same query without bounding boxes: every edge of every wall is tested. The reference
  /// that GetRayIntersection must match exactly.
  WallHit GetRayIntersectionFullWalk(Vector2 from, Vector2 to, float extraRadius,
                                     float epsilonPhi) const;

  static void DescribeFields(FieldTable<Level>& t);

  // Authored fields.
  /// Top and bottom of the level's vertical band, world y.
  float m_LevelMaxY = 10.0f;
  float m_LevelMinY = 0.0f;
  /// The wall the ball starts on. Not owned.
  Wall* m_StartWall = nullptr;
  /// A level that is not played: no start module, and the game does not start it.
  bool m_IsDummy = false;
  /// Identifies the level in analytics ("level_hash").
  std::string m_Hash;
  /// How far the backdrop's colours turn round the colour wheel for this level (in turns; its
  /// chapter's colour), set on the camera when the level starts.
  float m_BackdropHue = 0.0f;

 protected:
  /// Runs when the object is created: the level becomes the active one.
  void Awake() override;
  /// Before the first frame. Without a game manager: links the active scene's roots, makes a
  /// camera if the scene has none, makes the ball at the start wall and starts it. Then, in
  /// every case, places the start module (not for a dummy level).
  void Start() override;
  /// The level watches its walls' reveals while it is enabled (Wall::SetRevealWatcher).
  void OnEnable() override;
  void OnDisable() override;
  /// After all updates: wakes the walls whose reveal starts next frame; Escape restarts a level
  /// that runs without a game manager.
  void LateUpdate() override;
  /// Clears Active when it is this level.
  void OnDestroy() override;

 private:
  void StartOnItsOwn();
  void PlaceStartModule();

  static Level* msActive;  // non-owning
  static std::string msReplayedScene;
  bool mSawDeath = false;  // the ball was dead at an earlier update

  Player* mPlayer = nullptr;                 // non-owning
  std::optional<std::vector<Wall*>> mWalls;  // non-owning; none until linked

  // The accelerated ray query's index over the linked walls; it keeps per-query scratch.
  std::unique_ptr<LevelRayIndex> mRayIndex;
  Goal* mGoal = nullptr;  // non-owning
};
