/*
 * Moves the ball frame by frame between two states, told apart by whether `wall` is set: running
 * along a wall, or flying along mDirection. Update advances the clock, lets FlightStep look for a
 * landing, lets WallStep run and perhaps take off, then derives the velocity and moves the camera.
 * Landings and take-offs collect in mJumpData, which SendOutcome turns into text for the analytics
 * event. Die and Win both set mDead, which stops the motion, so whichever comes first decides the
 * attempt.
 */
#include "gameplay/player.h"

#include <climits>
#include <cmath>
#include <string>

#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "gameplay/ball_feel.h"
#include "gameplay/camera_follow.h"
#include "gameplay/game_camera.h"
#include "gameplay/goal.h"
#include "gameplay/level.h"
#include "platform/core/engine_locals.h"
#include "platform/core/time.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/fields.h"
#include "services/analytics_provider.h"
#include "session/game_manager_link.h"
#include "session/game_settings.h"
#include "session/settings_or_defaults.h"
#include "walls/wall.h"

// The comma expression hands the pointer to EngineLocals during static initialisation, then yields
// nullptr as its starting value.
Player* Player::msActive = (EngineLocals::Register(Player::msActive), nullptr);

// Seven circles surround one in the middle. Each outer centre lies 0.6974 from the origin, which
// is 1 minus the packed radius, so the outer circles just touch the unit circle from inside.
const std::array<Vector2, 8> Player::ksPackedCircles = {{
    {-0.30259338f, -0.6283417f},
    {0.30259338f, -0.6283417f},
    {-0.67992115f, -0.15518758f},
    {0.67992115f, -0.15518758f},
    {0.0f, 0.0f},
    {-0.54525447f, 0.4348259f},
    {0.54525447f, 0.4348259f},
    {0.0f, 0.6974066f},
}};

int RoundHalfToEven(float value) {
  // Explicit rather than nearbyint, so that the result does not hang on the rounding mode.
  // value - floor(value) is exact in single precision.
  if (!(std::fabs(value) < 2147483520.0f)) {  // NaN, infinities and values beyond int
    // Converting a float outside int's range is undefined in C++, so such values saturate and NaN
    // becomes 0. The test above is negated because comparisons with NaN are false, which brings
    // NaN into this branch.
    return std::isnan(value) ? 0 : (value < 0.0f ? INT_MIN : INT_MAX);
  }
  const float below = std::floor(value);
  const float fraction = value - below;
  // fmod keeps the sign of its argument, so an odd negative gives -1; hence the test against 0 and
  // not 1. For -2.5, below is -3 and fraction 0.5, and -3 is odd, so the result goes up to -2. For
  // 2.5, below is 2, which is even, so it stays 2.
  const bool belowIsOdd = std::fmod(below, 2.0f) != 0.0f;
  const bool up = fraction > 0.5f || (fraction == 0.5f && belowIsOdd);
  return static_cast<int>(up ? below + 1.0f : below);
}

void Player::DescribeFields(FieldTable<Player>& t) {
  // Each Range call limits the field added just before it, so a new field must not be inserted
  // between a field and its Range.
  t.Add("m_BounceSfxAudioId", &Player::m_BounceSfxAudioId)
      .Add("m_DieSfxAudioId", &Player::m_DieSfxAudioId)
      .Add("m_GoalSfxId", &Player::m_GoalSfxId)
      .Add("dieParticlePrefab", &Player::dieParticlePrefab)
      .Add("jumpAngle", &Player::jumpAngle)
      .Range(-180, 180)
      .Add("jumpAngleCurve", &Player::jumpAngleCurve)
      .Range(-180, 180)
      .Add("jumpSpeed", &Player::jumpSpeed)
      .Range(0, 1000)
      .Add("minDistanceBeforeFirstJump", &Player::minDistanceBeforeFirstJump)
      .Range(0, 1e5)
      .Add("moveSpeed", &Player::moveSpeed)
      .Range(0, 1000)
      .Add("radius", &Player::radius)
      .Range(0, 100)
      .Add("startDelay", &Player::startDelay)
      .Range(0, 3600)
      .Add("yOffsetCamera", &Player::yOffsetCamera)
      .Range(-1e5, 1e5)
      .Add("canBounceBorders", &Player::canBounceBorders)
      // A death scatters one piece per packed circle.
      .Spawns([](const Player& p, std::vector<Spawn>& out) {
        if (p.dieParticlePrefab)
          out.push_back(
              {p.dieParticlePrefab.get(), nullptr, static_cast<int>(ksPackedCircles.size())});
      });
}

void Player::Awake() {
  msActive = this;
  // The ball reacts to obstacles and the goal alone: its trigger meets nothing else (walls are
  // met by the ray query), so the physics world does not test it against them.
  if (auto* trigger = GetComponent<CircleCollider2D>()) {
    // One bit per layer number. A name without a usable layer adds no bit, and the range check
    // also keeps the shift within 32 bits.
    uint32_t layers = 0;
    for (const char* name : {"Obstacle", "Goal"})
      if (const int layer = LayerMask::NameToLayer(name); layer >= 0 && layer < 32)
        layers |= 1u << layer;
    trigger->triggerLayers = layers;
  }
  // OnDestroy undoes this registration; without that the walls would keep a pointer to a freed
  // ball.
  Wall::SetRevealTarget(this);
  mTrailRenderer = GetComponent<TrailRenderer>();
  // This and the trail are optional, so every use checks for null.
  mFeel = GetComponent<BallFeel>();
}

void Player::OnDestroy() {
  // A newer ball may already have made itself active in its own Awake; the old one must not clear
  // that.
  if (msActive == this) msActive = nullptr;
  Wall::ClearRevealTarget(this);
}

bool Player::RevealHeight(float& y) const {
  y = transform().position().y;
  return true;
}

void Player::Start() {
  if (GameSettings* settings = GameSettings::Instance()) settings->SpawnSfxPlayer();
  MusicController::ResumeMusic();
}

// ---- Placement --------------------------------------------------------------------------------

void Player::SetBallXY(Vector2 p) {
  Transform& t = transform();
  const Vector3 current = t.position();
  t.SetPosition({p.x, p.y, current.z});
}

void Player::SetPositionAndClear() {
  if (!wall) return;
  Vector3 p;
  wall->GetInnerPosition(wallPosition, radius, p);
  SetPositionAndClear(p.xy());
}

void Player::SetPositionAndClear(Vector2 position) {
  // The move comes before the clearing, so the trail restarts at the new place and draws no streak
  // from the old one.
  SetBallXY(position);
  if (mTrailRenderer) mTrailRenderer->Clear();
}

void Player::SetPosition() {
  if (!wall) return;
  Vector3 p;
  wall->GetInnerPosition(wallPosition, radius, p);
  SetBallXY(p.xy());
}

// ---- Per-frame motion -------------------------------------------------------------------------

void Player::Update() {
  // 1. Dead or won, or halted by the game manager: nothing moves, no time passes.
  if (mDead || GameManagerLink::GamePaused()) return;

  // 2. Time; whether the ball has started is decided once for the whole frame.
  const float dt = Time::deltaTime();
  mTime += dt;
  ++mSteps;
  // With a startDelay of 1 and frames of 0.5 s, frame 1 ends at 0.5 and the ball waits; frame 2
  // reaches 1.0 and moves for its whole length.
  const bool started = !(mTime < startDelay);

  // 3. Flight, then 4. the wall (also the wall just landed on).
  mLanded = false;
  const Vector2 flight = mDirection;
  // A landing sets `wall`, so the wall step below runs in the same frame and may even take off
  // again. A take-off happens after this call, so its flight starts in the next frame. When either
  // step kills the ball, velocity and camera keep their last state.
  if (!wall && !FlightStep(dt, started)) return;
  if (mLanded && mFeel) mFeel->Landed(transform().position().xy(), flight);
  if (wall && !WallStep(dt, started)) return;

  // 5. Velocity over the frame. A frame of zero length after the start moves nothing and has
  // no velocity of its own: the last velocity is kept rather than divided by zero.
  const Vector2 p = transform().position().xy();
  if (started && dt > 0.0f) mVelocity = (p - mLastPosition) / dt;
  // Also stored while waiting for the start, so the first moving frame is measured from the
  // resting place.
  mLastPosition = p;

  // 6. Camera.
  if (GameCamera* camera = GameCamera::Active()) UpdateCamera(camera);
}

bool Player::FlightStep(float dt, bool started) {
  const float step = dt * jumpSpeed;
  // A step of no length leaves the ball in place and skips the ray query.
  if (!started || !(step > 0.0f)) return true;

  const Vector2 from = transform().position().xy();
  Vector2 to = from + mDirection * step;
  const WallHit hit = Wall::GetClosestGlobalRayIntersection(from, to, radius, radius);

  bool wrapped = false;
  if (hit.hit) {
    if (!hit.innerWallHit) {
      Die();
      return false;
    }
    // Just after a take-off the ray can still meet the wall being left. Such a hit is ignored and
    // the flight goes on; mLastWall is forgotten on the first frame without a hit, after which the
    // ball can land on that same wall again.
    if (hit.wall != mLastWall) {
      wall = hit.wall;
      wallPosition = hit.innerWallPositionNormalized;
      mJumpData.push_back({hit.wall, wallPosition, /*jumpOff=*/false, /*triggeredByPlayer=*/false});
      mLanded = true;
    }
  } else {
    mLastWall = nullptr;
    // Borders and height limits are tested only in frames that hit no wall.
    const float half = SettingsOrDefaults().levelWidth() / 2.0f;
    if (to.x < -half || to.x > half) {
      if (!canBounceBorders) {
        Die();
        return false;
      }
      // The ball appears exactly on the opposite border and keeps its direction; the overshoot is
      // dropped. With a level width of 10, x = 5.2 becomes -5, which is not beyond the border, so
      // it does not wrap back.
      to.x = to.x < -half ? half : -half;
      wrapped = true;
    }
    const Level* level = Level::Active();
    if (level && (to.y < level->levelMinY() || to.y > level->levelMaxY())) {
      Die();
      return false;
    }
  }

  // After a landing this spot is provisional: WallStep moves the ball to the wall's inner edge
  // later in the same frame.
  SetBallXY(to);
  if (wrapped && mTrailRenderer) mTrailRenderer->Clear();
  return true;
}

bool Player::WallStep(float dt, bool started) {
  if (started) wallPosition += dt * moveSpeed;

  Vector3 p;
  const bool okPos = wall->GetInnerPosition(wallPosition, radius, p);
  // The direction itself is only worked out for a take-off.
  const bool okDir = wall->HasJumpDirection(wallPosition);
  SetBallXY(p.xy());
  // The direction is checked every frame, not only on a jump, so the ball also dies where the wall
  // offers none.
  if (!okPos || !okDir) {
    Die();
    return false;
  }

  bool held = JumpHeld();
  // An early press is dropped, not queued, but a key still held takes effect once the distance is
  // reached. With a minimum of 1, a press at 0.9 does nothing. Bouncing walls are not held back,
  // as the next test reads isBouncing separately.
  if (mNumJumps == 0 && wallPosition < minDistanceBeforeFirstJump) held = false;
  if (held || wall->isBouncing) {
    Vector2 dir;
    wall->GetJumpDirection(wallPosition, jumpAngle, jumpAngleCurve, dir);
    ++mNumJumps;
    mJumpData.push_back({wall, wallPosition, /*jumpOff=*/true,
                         /*triggeredByPlayer=*/!wall->isBouncing});
    // Only take-offs by input are recorded, since bouncing ones follow from the level itself.
    // Update has already counted this frame, so the first frame is step 1.
    if (!wall->isBouncing) mTakeOffSteps.push_back(mSteps);
    // Everything that reads `wall` must come before it is cleared; mLastWall keeps its identity
    // for the landing test in FlightStep.
    mLastWall = wall;
    wall = nullptr;
    mDirection = dir;
    SoundEffects::Play(m_BounceSfxAudioId);
    if (mFeel) mFeel->TookOff(p.xy(), dir);
  }
  return true;
}

bool Player::JumpHeld() {
  // A key that went down and up again since the last step counts as held for this one step.
  for (KeyCode key : {KeyCode::Space, KeyCode::JoystickButton0})
    if (Input::GetKey(key) || Input::GetKeyDown(key)) return true;
  bool held = false;
  const int n = Input::touchCount();
  for (int i = 0; i < n; ++i) {
    // A finger that moves or lifts does not count; one qualifying touch among several is enough.
    const TouchPhase phase = Input::GetTouch(i).phase;
    if (phase == TouchPhase::Began || phase == TouchPhase::Stationary) held = true;
  }
  return held;
}

// ---- Camera -----------------------------------------------------------------------------------

void Player::UpdateCamera(GameCamera* gameCamera) {
  UpdateCamera(gameCamera, transform().position().y);
}

// Reads only yOffsetCamera and the given height, so it needs no placed ball.
void Player::UpdateCamera(GameCamera* gameCamera, float playerPosY) const {
  UpdateCameraForBall(gameCamera, yOffsetCamera, playerPosY);
}

void Player::SetCameraToStartPos(Level* level, GameCamera* gameCamera) const {
  ::SetCameraToStartPos(level, gameCamera, radius, yOffsetCamera);
}

// ---- Outcomes ---------------------------------------------------------------------------------

void Player::OnTriggerEnter2D(Collider2D& other) {
  GameObject* o = other.gameObject();
  if (!o) return;
  if (o->layer() == LayerMask::NameToLayer("Obstacle")) Die();
  if (o->layer() == LayerMask::NameToLayer("Goal")) {
    Win();
    // The goal vanishes even when the ball was already dead.
    if (Goal* goal = o->GetComponent<Goal>()) goal->Hide();
  }
}

void Player::Hide() {
  // Only the sprite is switched off. The object stays, because Win still has a routine waiting on
  // this component.
  if (auto* sprite = GetComponent<SpriteRenderer>()) sprite->SetEnabled(false);
}

void Player::Die() {
  if (mDead) return;
  Hide();
  // Set before the effects and callbacks below, so a further Die or Win returns at once.
  mDead = true;
  SpawnDeathPieces();
  // This is the velocity of the last completed frame when death comes from a flight or wall step,
  // because Update returns before refreshing it.
  if (mFeel) mFeel->Died(transform().position().xy(), mVelocity);
  SoundEffects::Play(m_DieSfxAudioId);
  MusicController::PauseMusic();
  SendOutcome("level_fail", /*withPosition=*/true);
  GameManagerLink::OnGameOver();
}

void Player::SpawnDeathPieces() {
  if (!dieParticlePrefab) return;
  Engine& engine = gameObject()->engine();
  const Vector3 centre = transform().position();
  for (const Vector2 c : ksPackedCircles) {
    // The unit-circle layout shrinks to the ball's size: with radius 0.5 the top piece starts
    // 0.349 above the centre.
    const Vector2 offset = c * radius;
    GameObject* piece = engine.Instantiate(*dieParticlePrefab, centre + Vector3(offset), 0.0f);
    if (!piece) continue;  // the load error is in the log
    // Scale so that the piece's collider gets the world radius 1.25 * radius * r.
    const auto* collider = piece->GetComponent<CircleCollider2D>();
    if (collider && collider->radius > 0.0f) {
      // With a ball radius of 0.5 and a collider radius of 0.5, s is 0.5 * 0.3026 / 0.5 * 1.25 =
      // 0.378. The factor 1.25 makes neighbouring pieces overlap at first, as their centres are
      // only two packed radii apart. The check above prevents a division by zero; a piece that
      // fails it keeps its authored scale but still gets its velocity.
      const float s = radius * ksPackedCircleRadius / collider->radius * 1.25f;
      piece->transform().SetLocalScale({s, s, s});
    } else {
      Debug::LogContentError("Player: " + dieParticlePrefab->file() +
                             ": dieParticlePrefab needs a CircleCollider2D with a positive radius");
    }
    if (auto* body = piece->GetComponent<Rigidbody2D>())
      body->SetVelocity(mVelocity + offset.Normalized() * ksDieExtraSpeed);
  }
}

void Player::Win() {
  if (mDead) return;
  Hide();
  mDead = true;
  mWon = true;
  if (mFeel) mFeel->Won();
  SoundEffects::Play(m_GoalSfxId);
  MusicController::PauseMusic();
  // The wait leaves time for the win effects. The next scene is loaded here only when the game
  // manager reports that it did not handle the completion itself. The event below is sent at once,
  // before the wait ends.
  StartRoutine(Wait::Seconds(1.0f), [this] {
    if (!GameManagerLink::OnLevelCompleted()) LoadNextScene();
  });
  SendOutcome("level_complete", /*withPosition=*/false);
}

void Player::SendOutcome(const char* eventName, bool withPosition) const {
  // The events describe an attempt at a level; a ball outside any level reports nothing.
  const Level* level = Level::Active();
  if (!level) return;
  EventParams data;
  data.Set("level_index", level->levelIndex());
  data.Set("level_name", level->gameObject()->name());
  data.Set("level_hash", level->hash());
  data.Set("jumps", GetJumpData());
  if (withPosition) {
    const Vector3 p = transform().position();
    // World units are divided by the mesh scale and rounded, giving "x,y" in the same units as the
    // positions in the jump log.
    data.Set("position", std::to_string(RoundHalfToEven(p.x / Wall::meshScale)) + "," +
                             std::to_string(RoundHalfToEven(p.y / Wall::meshScale)));
  }
  AnalyticsProvider::LogEvent(eventName, data);
}

void Player::LoadNextScene() {
  if (Level* level = Level::Active(); level && level->replaysItself()) {
    level->Reload();
    return;
  }
  SceneManager& scenes = gameObject()->engine().scenes();
  const int count = scenes.sceneCountInBuildSettings();
  // A count of zero would make the modulo below divide by zero.
  if (count <= 0) {
    Debug::LogContentError("Player: the build lists no scenes; there is no next level to load");
    return;
  }
  const Scene* active = scenes.GetActiveScene();
  // Without an active scene, -1 leads to index 0, the first scene. With 5 scenes, index 1 leads to
  // 2 and the last, 4, wraps to 0.
  const int index = active ? active->buildIndex() : -1;
  scenes.LoadSceneAsync((index + 1) % count, LoadSceneMode::Single);
}

std::string Player::GetJumpData() const {
  std::string log;
  for (size_t i = 0; i < mJumpData.size(); ++i) {
    const JumpData& e = mJumpData[i];
    if (i > 0) log += ',';
    // Relies on the log alternating from a take-off: even entries write a position, odd ones a
    // wall id and a position. A take-off at 12, a landing on wall 7 at 3 and a take-off at 9 give
    // "12,7,3,9".
    if (i % 2 == 1) {
      const Wall* w = e.wall.get();
      // A wall freed since then is written as -1, so the number of values stays the same.
      log += std::to_string(w ? w->wallId() : -1);
      log += ',';
    }
    log += std::to_string(RoundHalfToEven(e.wallPosition / Wall::meshScale));
  }
  return log;
}
