/*
 * Runs one level: it makes itself the active one on creation, sets up play at Start, answers ray
 * queries against its walls and handles restarts. With a game manager, Start only sets the
 * backdrop hue and places the start module; without one it first links the scene's walls and goal
 * and makes a camera if needed and the ball. Linking must come before any ray query can hit, since
 * queries run over the list LinkRootObjects gathers. Update and LateUpdate watch for the input
 * that loads the scene again.
 */
#include "gameplay/level.h"

#include "gameplay/game_camera.h"

#include <cmath>

#include "gameplay/goal.h"
#include "gameplay/level_ray_index.h"
#include "gameplay/player.h"
#include "platform/core/engine_locals.h"
#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/scene/fields.h"
#include "platform/scene/scene.h"
#include "session/game_manager_link.h"
#include "session/game_settings.h"
#include "session/level_numbering.h"
#include "session/settings_or_defaults.h"
#include "walls/wall.h"

Level* Level::msActive = (EngineLocals::Register(Level::msActive), nullptr);
std::string Level::msReplayedScene =
    (EngineLocals::Register(Level::msReplayedScene), std::string());

// Constructor and destructor are defined here because the unique_ptr needs the full LevelRayIndex
// type, which the header only declares.
Level::Level() : mRayIndex(std::make_unique<LevelRayIndex>()) {}

Level::~Level() = default;

void Level::Awake() {
  MakeActive();
}

void Level::OnEnable() {
  Wall::SetRevealWatcher(this);
}

void Level::OnDisable() {
  Wall::ClearRevealWatcher(this);
}

void Level::OnDestroy() {
  // Another level may have become active in the meantime, so the pointer is cleared only if it is
  // still this one.
  if (msActive == this) msActive = nullptr;
  Wall::ClearWallsInPlay(this);
}

void Level::MakeActive() {
  // Both are set together so that Active() and the walls in play name the same level.
  msActive = this;
  Wall::SetWallsInPlay(this);
}

int Level::levelIndex() const {
  const Scene* scene = gameObject()->scene();
  // A level without a scene is numbered as if its scene were outside the build list.
  return LevelNumbering::LevelIndexOfBuildIndex(scene ? scene->buildIndex() : -1,
                                                SettingsOrDefaults().levelSceneStartIdx());
}

void Level::Start() {
  if (!GameManagerLink::Exists()) StartOnItsOwn();
  // Comes after StartOnItsOwn, which may have just created the camera.
  if (GameCamera* camera = GameCamera::Active()) camera->SetBackdropHue(m_BackdropHue);
  PlaceStartModule();
}

void Level::StartOnItsOwn() {
  Engine& engine = gameObject()->engine();
  // Linked before the settings are checked, so the walls answer ray queries even when no ball can
  // be made.
  if (Scene* scene = engine.scenes().GetActiveScene()) LinkRootObjects(scene->GetRootGameObjects());

  GameSettings* settings = GameSettings::Instance();
  if (!settings) return;  // the missing settings asset is in the log
  if (!Camera::main()) {
    if (settings->cameraPrefab())
      engine.Instantiate(*settings->cameraPrefab(), Vector3(), 0.0f);
    else
      Debug::LogContentError(
          "Level: the scene has no camera and the settings (resources/Game.json) name no "
          "m_CameraPrefab" +
          ContentOrigin(gameObject()->scene()));
  }
  StartPlayer("Level");
}

GameObject* Level::StartPlayer(const std::string& who) {
  const GameSettings* settings = GameSettings::Instance();
  if (!settings || !settings->playerPrefab()) {
    Debug::LogContentError(
        who + ": the settings (resources/Game.json) name no m_PlayerPrefab; there is no ball" +
        ContentOrigin(gameObject()->scene()));
    return nullptr;
  }
  // Only a first placement; Start moves the ball to its exact spot on the wall. Without a start
  // wall it appears at the origin.
  const Vector3 at = m_StartWall ? m_StartWall->transform().position() : Vector3();
  GameObject* ball = gameObject()->engine().Instantiate(*settings->playerPrefab(), at, 0.0f);
  // A template without a Player is logged below, but its object is still created and returned.
  Player* player = ball ? ball->GetComponent<Player>() : nullptr;
  if (player)
    Start(player, true);
  else if (ball)
    Debug::LogContentError(who + ": " + settings->playerPrefab()->file() +
                           " has no Player component");
  return ball;
}

void Level::PlaceStartModule() {
  const GameSettings* settings = GameSettings::Instance();
  if (!settings || !settings->startModulePrefab() || m_IsDummy) return;
  if (!m_StartWall) {
    Debug::LogContentError("Level \"" + gameObject()->name() +
                           "\": m_StartWall is not set; no start module" +
                           ContentOrigin(*gameObject()));
    return;
  }
  Vector3 p;
  // Position 0 with radius 0 is the wall's very beginning, whereas the ball starts one radius
  // further along.
  m_StartWall->GetInnerPosition(0.0f, 0.0f, p);
  GameObject* module = gameObject()->engine().Instantiate(
      *settings->startModulePrefab(), p, static_cast<float>(m_StartWall->startDegree));
  if (!module) return;
  module->SetParent(gameObject(), /*worldPositionStays=*/true);
  if (m_StartWall->flipped) {
    // The scale is read after SetParent, which can change the local scale to keep the world
    // placement. Negating x mirrors the module for a flipped wall.
    Vector3 s = module->transform().localScale();
    s.x = -s.x;
    module->transform().SetLocalScale(s);
  }
}

void Level::Start(Player* player, bool movePlayerToWall) {
  // mPlayer is left untouched here as well, so a ball that was never placed cannot trigger the
  // replay in Update.
  if (!movePlayerToWall || !player) return;
  mPlayer = player;
  // SetPositionAndClear takes no arguments, so the wall and the position along it must be on the
  // player first.
  player->wall = m_StartWall;
  player->wallPosition = player->radius;
  player->SetPositionAndClear();
}

void Level::LateUpdate() {
  // After every update of the frame: the walls whose reveal the ball has now reached.
  Wall::WakeWallsInReach();
  if (Input::GetKeyDown(KeyCode::Escape) && !GameManagerLink::Exists()) Reload();
}

void Level::Update() {
  // A level that plays itself again: a new press after the ball died starts it over.
  if (!replaysItself() || !mPlayer || GameManagerLink::Exists()) return;
  // A living ball clears the flag, so each death needs its own later press. A win is not handled
  // here, even if the ball also counts as dead.
  if (!mPlayer->dead() || mPlayer->won()) {
    mSawDeath = false;
    return;
  }
  if (!mSawDeath) {
    mSawDeath = true;  // the press must come after the frame the ball died in
    return;
  }
  // Only presses that begin in this frame count; a key or finger held since before the death does
  // not restart the level.
  bool press = Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::JoystickButton0);
  for (int i = 0; i < Input::touchCount(); ++i)
    press = press || Input::GetTouch(i).phase == TouchPhase::Began;
  if (press) Reload();
}

bool Level::replaysItself() const {
  const Scene* scene = gameObject()->scene();
  // A scene from the build list never replays itself, even if its path matches.
  return !msReplayedScene.empty() && scene && scene->buildIndex() < 0 &&
         scene->path() == msReplayedScene;
}

void Level::Reload() {
  SceneManager& scenes = gameObject()->engine().scenes();
  const Scene* scene = gameObject()->scene();
  if (!scene) return;
  // A scene outside the build list has a negative index and can only be loaded again by its path.
  if (scene->buildIndex() >= 0)
    scenes.LoadSceneAsync(scene->buildIndex(), LoadSceneMode::Single);
  else
    scenes.LoadSceneFileAsync(scene->path(), LoadSceneMode::Single);
}

void Level::LinkRootObjects(const std::vector<GameObject*>& rootObjects) {
  if (mWalls) return;
  // The optional's presence marks the level as linked, so a level without walls is linked too,
  // with an empty list.
  mWalls.emplace();
  std::vector<Goal*> goals;
  // The order of the roots sets the link order, which decides ties between equally near hits.
  for (GameObject* root : rootObjects) {
    if (!root) continue;
    root->GetComponentsInChildren<Wall>(*mWalls, /*includeInactive=*/true);
    root->GetComponentsInChildren<Goal>(goals, /*includeInactive=*/true);
  }
  // With no goal or several, mGoal stays null; none is picked from several.
  if (goals.size() == 1) {
    mGoal = goals.front();
  } else if (goals.empty()) {
    Debug::LogContentError("No goal found in level!" + ContentOrigin(gameObject()->scene()));
  } else {
    Debug::LogContentError("Multiple goals found in level!" + ContentOrigin(gameObject()->scene()));
  }
}

void Level::DescribeFields(FieldTable<Level>& t) {
  t.Add("m_LevelMaxY", &Level::m_LevelMaxY)
      .Range(-1e5, 1e5)
      .Add("m_LevelMinY", &Level::m_LevelMinY)
      .Range(-1e5, 1e5)
      .Add("m_StartWall", &Level::m_StartWall)
      .Add("m_IsDummy", &Level::m_IsDummy)
      .Add("m_Hash", &Level::m_Hash)
      .Add("m_BackdropHue", &Level::m_BackdropHue)
      .Range(-1, 1);
}

WallHit Level::GetRayIntersection(Vector2 from, Vector2 to, float extraRadius,
                                  float epsilonPhi) const {
  if (!mWalls) return {};
  // The index's boxes cannot vouch for a ray that is not finite: walk every wall.
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
      !std::isfinite(to.y))
    return GetRayIntersectionFullWalk(from, to, extraRadius, epsilonPhi);
  // Query works with scratch data kept in the index, although this method is const, so two queries
  // on one level must not overlap.
  return mRayIndex->Query(*mWalls, from, to, extraRadius, epsilonPhi);
}

WallHit Level::GetRayIntersectionFullWalk(Vector2 from, Vector2 to, float extraRadius,
                                          float epsilonPhi) const {
  WallHit closest;
  if (!mWalls) return closest;
  // Each wall's hit is compared with the closest so far, starting from no hit. The kept hit is
  // passed second, and the order matters: on equal lambdas the wall linked first has to win.
  for (Wall* wall : *mWalls)
    closest = WallHit::CloserHit(
        wall->GetRayIntersectionFullWalk(from, to, extraRadius, epsilonPhi), closest);
  return closest;
}
