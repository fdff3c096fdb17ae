// The ball the user controls: it runs along the inner side of a wall, takes off on input (or at
// once from a bouncing wall), flies straight, lands on inner sides and dies on outer sides, off
// the play area, past a wall's end or on an obstacle; reaching the goal wins the level.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/assets.h"
#include "walls/wall_seams.h"

class BallFeel;
class GameCamera;
class Level;
class TrailRenderer;
class Wall;
template <class T>
class FieldTable;

/// One ball per attempt at a level, created from the settings' player template and put on the
/// level's start wall by Level::Start. Positions are world units, y up; the ball never changes
/// its own z. A wall position is a distance along a wall's inner path in wall-local units.
class Player : public Component, public RevealTarget {
 public:
  /// One take-off or landing. Entries alternate take-off, landing, take-off, ...
  struct JumpData {
    ComponentRef<Wall> wall;  // the wall left or landed on; empty once that wall is freed
    float wallPosition = 0.0f;
    bool jumpOff = false;            // true for a take-off
    bool triggeredByPlayer = false;  // take-offs: the user's input, not a bouncing wall
  };

  /// Centres of eight equal circles packed in the unit circle: the death pieces' layout.
  static const std::array<Vector2, 8> ksPackedCircles;
  /// Radius of each packed circle: sin(pi/7) / (1 + sin(pi/7)).
  static constexpr float ksPackedCircleRadius = 0.30259338f;
  /// Outward speed added to each death piece, world units per second.
  static constexpr float ksDieExtraSpeed = 0.05f;

  // ---- Authored on the player template ----
  std::string m_BounceSfxAudioId;  // played at every take-off; empty plays nothing
  std::string m_DieSfxAudioId;
  std::string m_GoalSfxId;
  /// One death piece: a circle collider and a rigid body. None: no death effect.
  std::shared_ptr<const Prefab> dieParticlePrefab;
  float jumpAngle = 45.0f;       // take-off angle on straights, degrees from the inner normal
  float jumpAngleCurve = 45.0f;  // take-off angle on arcs, degrees
  float jumpSpeed = 1.0f;        // flight speed, world units per second
  /// Wall position below which the very first take-off is refused.
  float minDistanceBeforeFirstJump = 1.0f;
  float moveSpeed = 1.0f;  // running speed, wall-position units per second
  /// Ball radius, world units; also the extra radius of every wall query.
  float radius = 32.0f;
  float startDelay = 3.0f;      // seconds before the ball starts to move
  float yOffsetCamera = 4.25f;  // camera centre above the ball, world units
  /// Leaving the play area sideways wraps to the other border instead of killing.
  bool canBounceBorders = false;

  // ---- Run-time state read and written by the level ----
  Wall* wall = nullptr;  // the wall the ball runs on; none while flying. Not owned.
  float wallPosition = 0.0f;

  Player() = default;
  static void DescribeFields(FieldTable<Player>& t);

  /// The ball created last, or nullptr.
  static Player* Active() { return msActive; }
  /// The ball's world y, for the walls' reveal.
  bool RevealHeight(float& y) const override;

  /// Puts the ball on the inner edge at wallPosition of its wall and clears the trail; nothing
  /// without a wall.
  void SetPositionAndClear();
  void SetPositionAndClear(Vector2 position);
  /// As SetPositionAndClear() but keeps the trail.
  void SetPosition();

  /// Kills the ball: hides it, breaks it into eight pieces, sends "level_fail". Once only.
  void Die();
  /// Completes the level: hides it, sends "level_complete", and one second later moves on.
  /// Once only, and not after a death.
  void Win();
  /// The jump log: take-off positions and landing wall ids with positions, mesh units.
  std::string GetJumpData() const;

  /// Places the game camera yOffsetCamera above the ball and feeds the background gradient.
  void UpdateCamera(GameCamera* gameCamera);
  void UpdateCamera(GameCamera* gameCamera, float playerPosY) const;
  /// Places the camera for the start of `level`; the game manager calls it on the player
  /// template's values before any ball exists.
  void SetCameraToStartPos(Level* level, GameCamera* gameCamera) const;

  bool dead() const { return mDead; }
  /// Whether the attempt ended with a win (dead() is then true as well).
  bool won() const { return mWon; }
  int numJumps() const { return mNumJumps; }
  Vector2 velocity() const { return mVelocity; }
  Vector2 direction() const { return mDirection; }
  const std::vector<JumpData>& jumpData() const { return mJumpData; }
  float time() const { return mTime; }
  /// Steps the ball has moved through (not counting halted ones), and the steps in which the
  /// player's input made it take off: with the level, all a replay needs (GhostBall).
  int steps() const { return mSteps; }
  const std::vector<int>& takeOffSteps() const { return mTakeOffSteps; }

 protected:
  /// At creation: becomes Active and finds its trail.
  void Awake() override;
  /// Before the first frame: creates the audio players when missing, resumes the music.
  void Start() override;
  /// The per-frame motion: flight step, wall step, velocity, camera.
  void Update() override;
  /// Obstacles kill, the goal wins (by the other object's collision layer).
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnDestroy() override;

 private:
  /// Flight along mDirection for one frame. Returns false when the ball died.
  bool FlightStep(float dt, bool started);
  /// Run along `wall` for one frame, with take-off. Returns false when the ball died.
  bool WallStep(float dt, bool started);
  /// Space, the first controller's button 0, or a touch that began or is held still.
  static bool JumpHeld();
  void SetBallXY(Vector2 p);
  void Hide();
  void SpawnDeathPieces();
  /// "level_fail" (with the position) or "level_complete".
  void SendOutcome(const char* eventName, bool withPosition) const;
  /// Build index (active + 1) mod the build's scene count, loaded in place of every scene.
  void LoadNextScene();

  static Player* msActive;  // non-owning: the ball's object owns it

  Vector2 mDirection{1.0f, 0.0f};
  Vector2 mLastPosition;
  Wall* mLastWall = nullptr;  // compared by identity only, never dereferenced
  float mTime = 0.0f;
  Vector2 mVelocity;
  bool mDead = false;
  bool mWon = false;
  TrailRenderer* mTrailRenderer = nullptr;  // on this object; owned by it
  BallFeel* mFeel = nullptr;                // on this object, if authored; owned by it
  bool mLanded = false;                     // this step's flight ended on a wall
  std::vector<JumpData> mJumpData;
  int mSteps = 0;
  std::vector<int> mTakeOffSteps;
  int mNumJumps = 0;
};

/// A float converted to the nearest integer, halves to the even neighbour (2.5 -> 2,
/// 3.5 -> 4, -2.5 -> -2), as every float becomes an integer in logs and payloads.
int RoundHalfToEven(float value);
