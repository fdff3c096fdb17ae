/*
 * Turns a ball's attempt into a compact record, keeps the best one per level as text in the store,
 * and replays it as a moving ghost. Begin copies the motion values and the record and puts the
 * ghost on the start wall. Each unpaused Update then counts one step and runs the flight or wall
 * movement, with the recorded take-off steps standing in for input. The replay ends, and the
 * object is deactivated, when the recorded steps run out or the motion reaches an end of its own,
 * such as the end of a wall.
 */
#include "gameplay/ghost_ball.h"

#include <algorithm>
#include <charconv>

#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/core/time.h"
#include "platform/front_doors.h"
#include "platform/scene/fields.h"
#include "platform/store/store.h"
#include "session/game_manager_link.h"
#include "session/settings_or_defaults.h"
#include "walls/wall.h"

// ---- The record -------------------------------------------------------------------------------

std::string GhostRecord::ToText() const {
  // A win writes no height, since FromText restores it as 100: "W:300:40,95" is a win in 300 steps
  // with two take-offs.
  std::string text = won ? "W" : "H" + std::to_string(height);
  text += ':' + std::to_string(steps) + ':';
  for (size_t i = 0; i < takeOffSteps.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(takeOffSteps[i]);
  }
  return text;
}

namespace {
// A whole number from 0 to 10^9 at `p`, moving `p` past it.
bool ReadCount(const char*& p, const char* end, int& out) {
  // from_chars reports overflow as an error but accepts a minus sign, hence the check for negative
  // values. On failure `p` stays where it was.
  const auto [next, error] = std::from_chars(p, end, out);
  if (error != std::errc() || next == p || out < 0 || out > 1000000000) return false;
  p = next;
  return true;
}
}  // namespace

std::optional<GhostRecord> GhostRecord::FromText(const std::string& text) {
  GhostRecord r;
  const char* p = text.data();
  const char* end = p + text.size();
  if (p == end) return std::nullopt;
  if (*p == 'W') {
    r.won = true;
    r.height = 100;
    ++p;
  } else if (*p == 'H') {
    ++p;
    if (!ReadCount(p, end, r.height) || r.height > 100) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (p == end || *p++ != ':' || !ReadCount(p, end, r.steps)) return std::nullopt;
  if (p == end || *p++ != ':') return std::nullopt;
  // Starting from 0 makes the first take-off at least step 1, matching Update, which counts the
  // step before it moves. An empty list, as in "H5:80:", is valid.
  int last = 0;
  while (p != end) {
    int step = 0;
    // Take-offs come in order, each within the attempt.
    if (!ReadCount(p, end, step) || step <= last || step > r.steps) return std::nullopt;
    if (r.takeOffSteps.size() == kMaxTakeOffs) return std::nullopt;
    r.takeOffSteps.push_back(step);
    last = step;
    if (p != end && *p++ != ',') return std::nullopt;
    // A comma at the very end would leave `p` at the end and finish the loop, so "127," would pass
    // without this test.
    if (p == end && text.back() == ',') return std::nullopt;
  }
  return r;
}

bool GhostRecord::Beats(const GhostRecord& kept) const {
  // Two wins never beat each other, and neither do equal heights, so the earlier record stays.
  if (won != kept.won) return won;
  return !won && height > kept.height;
}

std::optional<GhostRecord> GhostRecord::Load(const Store& store, const std::string& hash) {
  const std::string text = store.GetString(ksKeyPrefix + hash, "");
  return text.empty() ? std::nullopt : FromText(text);
}

bool GhostRecord::Keep(Store& store, const std::string& hash, const GhostRecord& attempt) {
  // Levels without a hash would all share the bare prefix as their key.
  if (hash.empty()) return false;
  const std::optional<GhostRecord> kept = Load(store, hash);
  // A stored text that cannot be read counts as no record, so the next attempt replaces it.
  if (kept && !attempt.Beats(*kept)) return false;
  store.SetString(ksKeyPrefix + hash, attempt.ToText());
  store.Save();
  return true;
}

GhostRecord GhostRecord::Of(const Player& ball, int height) {
  GhostRecord r;
  r.won = ball.won();
  // Keeps the height within what FromText accepts; a larger one would make the whole record
  // unreadable.
  r.height = r.won ? 100 : std::clamp(height, 0, 100);
  r.steps = ball.steps();
  const std::vector<int>& steps = ball.takeOffSteps();
  r.takeOffSteps.assign(steps.begin(),
                        steps.begin() + static_cast<long>(std::min(steps.size(), kMaxTakeOffs)));
  return r;
}

// ---- The replay -------------------------------------------------------------------------------

void GhostBall::DescribeFields(FieldTable<GhostBall>& /*t*/) {}

void GhostBall::Begin(const Player& rules, Wall* startWall, const GhostRecord& record) {
  mRadius = rules.radius;
  mMoveSpeed = rules.moveSpeed;
  mJumpSpeed = rules.jumpSpeed;
  mJumpAngle = rules.jumpAngle;
  mJumpAngleCurve = rules.jumpAngleCurve;
  mStartDelay = rules.startDelay;
  mMinDistanceBeforeFirstJump = rules.minDistanceBeforeFirstJump;
  mCanBounceBorders = rules.canBounceBorders;
  mRecord = record;
  mNextTakeOff = 0;
  mWall = startWall;
  mLastWall = nullptr;
  mWallPosition = mRadius;  // where Level::Start puts the ball
  mTime = 0.0f;
  mSteps = 0;
  mNumJumps = 0;
  mRunning = startWall != nullptr;
  // Without a start wall there is nothing to move along, so the ghost is hidden at once.
  if (!mRunning) return Stop();
  Vector3 p;
  mWall->GetInnerPosition(mWallPosition, mRadius, p);
  SetXY(p.xy());
}

void GhostBall::SetXY(Vector2 p) {
  Transform& t = transform();
  t.SetPosition({p.x, p.y, t.position().z});
}

void GhostBall::Stop() {
  mRunning = false;
  gameObject()->SetActive(false);
}

// The ball's motion (Player::Update), its input the recorded take-offs.
void GhostBall::Update() {
  // Paused frames advance neither the time nor the step count, which keeps the recorded take-off
  // steps aligned.
  if (!mRunning || GameManagerLink::GamePaused()) return;
  const float dt = Time::deltaTime();
  mTime += dt;
  ++mSteps;
  // A record of 412 steps still moves in update 412 and is hidden in update 413.
  if (mSteps > mRecord.steps) return Stop();
  const bool started = !(mTime < mStartDelay);
  // A landing sets mWall, so the wall step follows in the same update. A take-off there starts
  // flying only in the next one.
  if (!mWall && !FlightStep(dt, started)) return;
  if (mWall) WallStep(dt, started);
}

bool GhostBall::FlightStep(float dt, bool started) {
  const float step = dt * mJumpSpeed;
  if (!started || !(step > 0.0f)) return true;
  const Vector2 from = transform().position().xy();
  Vector2 to = from + mDirection * step;
  const WallHit hit = Wall::GetClosestGlobalRayIntersection(from, to, mRadius, mRadius);
  if (hit.hit) {
    // Touching anything but an inner wall ends the flight, and with it the replay.
    if (!hit.innerWallHit) {
      Stop();
      return false;
    }
    // Just after a take-off the ray can still hit the wall being left, so that hit is ignored. The
    // first step without a hit clears mLastWall, and the same wall can then be landed on again.
    if (hit.wall != mLastWall) {
      mWall = hit.wall;
      mWallPosition = hit.innerWallPositionNormalized;
    }
  } else {
    mLastWall = nullptr;
    const float half = SettingsOrDefaults().levelWidth() / 2.0f;
    if (to.x < -half || to.x > half) {
      if (!mCanBounceBorders) {
        Stop();
        return false;
      }
      // Leaving on one side enters on the other: at a level width of 6, x = 3.1 becomes -3.
      to.x = to.x < -half ? half : -half;
    }
    const Level* level = Level::Active();
    if (level && (to.y < level->levelMinY() || to.y > level->levelMaxY())) {
      Stop();
      return false;
    }
  }
  SetXY(to);
  return true;
}

bool GhostBall::WallStep(float dt, bool started) {
  if (started) mWallPosition += dt * mMoveSpeed;
  Vector3 p;
  const bool okPos = mWall->GetInnerPosition(mWallPosition, mRadius, p);
  const bool okDir = mWall->HasJumpDirection(mWallPosition);
  SetXY(p.xy());
  // The position is set before this test, so the ghost stops where the wall's last answer put it.
  if (!okPos || !okDir) {
    Stop();
    return false;
  }
  // Take-offs whose step has already passed are dropped: with 127 and 187 recorded, a ghost on a
  // wall at step 130 waits for 187.
  const std::vector<int>& takeOffs = mRecord.takeOffSteps;
  while (mNextTakeOff < takeOffs.size() && takeOffs[mNextTakeOff] < mSteps) ++mNextTakeOff;
  bool held = mNextTakeOff < takeOffs.size() && takeOffs[mNextTakeOff] == mSteps;
  // The first jump needs a minimum distance along the wall. A take-off refused here is skipped as
  // passed at the next wall step.
  if (mNumJumps == 0 && mWallPosition < mMinDistanceBeforeFirstJump) held = false;
  if (held || mWall->isBouncing) {
    // A bouncing wall launches the ghost without a recorded take-off, so the list advances only
    // when one was used.
    if (held) ++mNextTakeOff;
    Vector2 dir;
    mWall->GetJumpDirection(mWallPosition, mJumpAngle, mJumpAngleCurve, dir);
    ++mNumJumps;
    mLastWall = mWall;
    mWall = nullptr;
    mDirection = dir;
  }
  return true;
}
