#include "app/overview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "gameplay/goal.h"
#include "gameplay/level.h"
#include "gameplay/obstacle.h"
#include "platform/backends/backend.h"
#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "session/settings_or_defaults.h"
#include "walls/wall.h"

namespace {

// The path line: world units wide, drawn in front of everything (z below the walls' 0).
constexpr float kPathWidth = 0.045f;
constexpr float kPathZ = -1.0f;
constexpr int kPathSortingOrder = 50;
const Color kPathColor{0.45f, 1.0f, 0.35f, 1.0f};  // a green no level element uses

template <class T>
std::vector<T*> AllInLoadedScenes(Engine& engine) {
  std::vector<T*> out;
  for (Scene* scene : engine.scenes().loadedScenes())
    for (GameObject* root : scene->GetRootGameObjects())
      root->GetComponentsInChildren<T>(out, /*includeInactive=*/true);
  return out;
}

void RevealEverything(Engine& engine) {
  for (Wall* wall : AllInLoadedScenes<Wall>(engine)) {
    if (!wall->gameObject()->activeInHierarchy()) continue;
    if (auto* renderer = wall->gameObject()->GetComponent<MeshRenderer>())
      renderer->SetEnabled(true);
    wall->SetMatMaxDistance(-1.0f);
  }
  for (Obstacle* obstacle : AllInLoadedScenes<Obstacle>(engine)) obstacle->SetShow(true);
  // A reached goal has deactivated its object; the picture shows where it was.
  for (Goal* goal : AllInLoadedScenes<Goal>(engine)) goal->gameObject()->SetActive(true);
}

// The camera's gradient and drifting layers are sized for one screen; the overview shows the
// level on the camera's plain background colour instead.
void HideBackdrop(Camera& camera) {
  std::vector<Renderer*> renderers;
  camera.gameObject()->GetComponentsInChildren<Renderer>(renderers, true);
  for (Renderer* r : renderers) r->SetEnabled(false);
}

// The picture is of the level, not of a moment of the run: no shake, flash or particles.
void StopEffects(Engine& engine, Camera& camera) {
  camera.Shake(0.0f, 0.0f, 0.0f);
  camera.Flash({0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
  for (ParticleEmitter* emitter : AllInLoadedScenes<ParticleEmitter>(engine)) emitter->Clear();
}

// A ribbon of one quad per step of the path, as an unlit mesh object of the active scene.
void AddPathObject(Engine& engine, const std::vector<Vector2>& points) {
  auto mesh = std::make_shared<Mesh>();
  for (size_t i = 1; i < points.size(); ++i) {
    const Vector2 a = points[i - 1], b = points[i];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) continue;
    const Vector2 n{-dy / length * kPathWidth * 0.5f, dx / length * kPathWidth * 0.5f};
    const int base = static_cast<int>(mesh->vertices.size());
    for (Vector2 p : {Vector2{a.x - n.x, a.y - n.y}, Vector2{a.x + n.x, a.y + n.y},
                      Vector2{b.x - n.x, b.y - n.y}, Vector2{b.x + n.x, b.y + n.y}}) {
      mesh->vertices.push_back({p.x, p.y, 0.0f});
      mesh->colors.push_back(kPathColor);
    }
    mesh->triangles.insert(mesh->triangles.end(),
                           {base, base + 1, base + 2, base + 2, base + 1, base + 3});
  }
  mesh->MarkChanged();
  GameObject* object = engine.CreateObject("Overview path");
  object->transform().SetPosition({0.0f, 0.0f, kPathZ});
  object->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  auto* renderer = object->AddComponent<MeshRenderer>();
  renderer->sharedMaterial = engine.assets().GetMaterial("Unlit");
  renderer->sortingOrder = kPathSortingOrder;
}

}  // namespace

bool WriteOverview(Engine& engine, Backend& backend, const std::vector<Vector2>& ballPath,
                   const std::string& path) {
  const Level* level = Level::Active();
  Camera* camera = Camera::main();
  if (!level || !camera) {
    engine.log().Error("no overview written to " + path + ": " +
                       (level ? "the scene has no camera" : "the scene has no level"));
    return false;
  }
  const float minY = level->levelMinY(), maxY = level->levelMaxY();
  const float width = SettingsOrDefaults().levelWidth();
  // In double, so that an authored width or band of any size gives a number to refuse, not an
  // overflowing conversion.
  const double wide = std::round(double{width} * kOverviewPixelsPerUnit);
  const double high = std::round((double{maxY} - double{minY}) * kOverviewPixelsPerUnit);
  if (!(wide <= kMaxOverviewPixels && high <= kMaxOverviewPixels)) {
    char band[160];
    std::snprintf(band, sizeof band, "m_LevelWidth %g, m_LevelMinY %g to m_LevelMaxY %g", width,
                  minY, maxY);
    engine.log().Error("no overview written to " + path + ": the level band (" + band +
                       ") needs more than " + std::to_string(kMaxOverviewPixels) +
                       " pixels a side");
    return false;
  }
  const int pixelsWide = std::max(1, static_cast<int>(wide));
  const int pixelsHigh = std::max(1, static_cast<int>(high));

  RevealEverything(engine);
  HideBackdrop(*camera);
  StopEffects(engine, *camera);
  if (ballPath.size() >= 2) AddPathObject(engine, ballPath);
  Transform& view = camera->transform();
  view.SetPosition({0.0f, (minY + maxY) * 0.5f, view.position().z});
  camera->orthographicSize = (maxY - minY) * 0.5f;
  return backend.RenderPicture(engine.drawContext(), pixelsWide, pixelsHigh, path);
}
