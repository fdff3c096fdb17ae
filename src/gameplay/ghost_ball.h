// GhostBall: a faint ball replaying the best attempt at a level in step with play. It is not a
// Player: it has no collider and no body, makes no sound, sends no event, writes no trace line
// and is never Player::Active(); it only moves the way the ball moved, by the same rules of
// motion, from the attempt's take-off steps alone (GhostRecord), and hides where that attempt
// ended. Its motion is the ball's (Player::Update, FlightStep, WallStep) without the ball's
// outcomes: a test holds the two to the same path.
//
// The best attempt of each level is kept in the store under "Ghost_" + the level's hash, as
// text: "W" for a win or "H" and the height reached in percent, the number of steps the attempt
// lasted, and its take-off steps: "H57:412:127,187,300". A win replaces any height; a height
// replaces a lower one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

class Player;
class Store;
class Wall;
template <class T>
class FieldTable;

/// One attempt, as kept for its ghost.
struct GhostRecord {
  static constexpr const char* ksKeyPrefix = "Ghost_";
  /// Take-offs kept at most; an attempt with more keeps its first ones.
  static constexpr size_t kMaxTakeOffs = 256;

  bool won = false;
  int height = 0;  // percent of the level's band
  int steps = 0;   // steps the attempt lasted
  std::vector<int> takeOffSteps;

  std::string ToText() const;
  /// The record in `text`, or nothing when it is not one (a hand-edited or broken store).
  static std::optional<GhostRecord> FromText(const std::string& text);
  /// Whether this attempt is better than `kept`: a win over no win, else higher.
  bool Beats(const GhostRecord& kept) const;

  /// The record kept for the level of `hash`, if any.
  static std::optional<GhostRecord> Load(const Store& store, const std::string& hash);
  /// Keeps `attempt` for the level of `hash` when it beats the one kept (or none is); saves the
  /// store when it does. Returns whether it was kept.
  static bool Keep(Store& store, const std::string& hash, const GhostRecord& attempt);
  /// The attempt `ball` made, with `height` percent reached.
  static GhostRecord Of(const Player& ball, int height);
};

class GhostBall : public Component {
 public:
  static void DescribeFields(FieldTable<GhostBall>& t);

  /// Starts the replay of `record` from the start of `startWall`, moving by `rules` (the ball
  /// template's Player: radius, speeds, angles, start delay, first-jump distance, borders).
  void Begin(const Player& rules, Wall* startWall, const GhostRecord& record);

  /// Whether it still moves (false once the attempt it replays has ended).
  bool running() const { return mRunning; }
  int steps() const { return mSteps; }
  Wall* wall() const { return mWall; }

 protected:
  void Update() override;

 private:
  bool FlightStep(float dt, bool started);
  bool WallStep(float dt, bool started);
  void SetXY(Vector2 p);
  void Stop();

  // The rules of motion, copied from the ball template.
  float mRadius = 0.12f, mMoveSpeed = 1.0f, mJumpSpeed = 1.0f;
  float mJumpAngle = 45.0f, mJumpAngleCurve = 45.0f;
  float mStartDelay = 0.0f, mMinDistanceBeforeFirstJump = 0.0f;
  bool mCanBounceBorders = false;

  GhostRecord mRecord;
  size_t mNextTakeOff = 0;
  bool mRunning = false;
  Wall* mWall = nullptr;      // not owned
  Wall* mLastWall = nullptr;  // compared by identity only
  float mWallPosition = 0.0f;
  Vector2 mDirection{1.0f, 0.0f};
  float mTime = 0.0f;
  int mSteps = 0;
  int mNumJumps = 0;
};
