#include "walls/wall.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/engine_locals.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "walls/wall_builder.h"
#include "walls/wall_layout.h"
#include "walls/wall_part.h"

const RevealTarget* Wall::msRevealTarget = (EngineLocals::Register(Wall::msRevealTarget), nullptr);
std::multimap<float, Wall*> Wall::msWaiting =
    (EngineLocals::Register(Wall::msWaiting), std::multimap<float, Wall*>());
const void* Wall::msRevealWatcher = (EngineLocals::Register(Wall::msRevealWatcher), nullptr);
float Wall::msWaitingScale = (EngineLocals::Register(Wall::msWaitingScale), 0.0f);
const WallsInPlay* Wall::msWallsInPlay = (EngineLocals::Register(Wall::msWallsInPlay), nullptr);

Wall::~Wall() {
  StopWaiting();
  if (gameObject()) transform().RemoveListener(this);
}

void Wall::Awake() {
  if (!GetComponent<MeshFilter>()) gameObject()->AddComponent<MeshFilter>();
  if (!GetComponent<MeshRenderer>()) gameObject()->AddComponent<MeshRenderer>();
  mMeshRenderer = GetComponent<MeshRenderer>();
  mMaxDistanceId = Shader::PropertyToID("_MaxDistance");
}

void Wall::OnEnable() {
  mShow = revealDistance <= 0.0f;
  mShowingLength = -1.0f;
  StopWaiting();
  ResumeUpdates();  // the reveal starts again
}

void Wall::OnDisable() {
  StopWaiting();
}

void Wall::Start() {
  if (!mMeshRenderer) return;
  // Each wall reveals on its own, so it draws with its own copy of the level's material.
  mMeshRenderer->material();
  // The reveal grows in every frame, between steps too.
  mMeshRenderer->CarryOnFloat(mMaxDistanceId);
  mMeshRenderer->SetEnabled(false);
  mMatMaxDistance = 0.0f;
}

void Wall::Update() {
  UpdateMesh();
  Reveal();
  // Shown whole: every later frame would find nothing to do (a rebuild is made at once by
  // the piece that asks for it), so the wall costs nothing until it is enabled again.
  if (mShow && mShowingLength == -1.0f) {
    PauseUpdates();
  } else if (!mShow && msRevealWatcher && !mWaiting && !meshNeedsUpdate) {
    // Waiting for the ball: the watcher wakes the wall when its reveal starts.
    const float y = transform().position().y;
    mWaiting = msWaiting.emplace(y - revealDistance, this);
    msWaitingScale = std::max(msWaitingScale, std::fabs(y) + std::fabs(revealDistance));
    PauseUpdates();
  }
}

void Wall::StopWaiting() {
  if (!mWaiting) return;
  msWaiting.erase(*mWaiting);
  mWaiting.reset();
}

bool Wall::RevealStarts() const {
  float ballY = 0.0f;
  return msRevealTarget && msRevealTarget->RevealHeight(ballY) &&
         transform().position().y < ballY + revealDistance;
}

void Wall::ClearRevealWatcher(const void* watcher) {
  if (msRevealWatcher != watcher) return;
  msRevealWatcher = nullptr;
  while (!msWaiting.empty()) {
    Wall* wall = msWaiting.begin()->second;
    wall->StopWaiting();
    wall->ResumeUpdates();
  }
}

void Wall::WakeWallsInReach() {
  float ballY = 0.0f;
  if (msWaiting.empty() || !msRevealTarget || !msRevealTarget->RevealHeight(ballY)) return;
  // The keys are the heights less revealDistance, rounded: every wall whose exact test may hold
  // lies below the ball's height plus a margin far above that rounding.
  const float margin = 1e-3f + 1e-5f * (std::fabs(ballY) + msWaitingScale);
  for (auto it = msWaiting.begin(); it != msWaiting.end() && it->first < ballY + margin;) {
    Wall* wall = it->second;
    ++it;
    if (!wall->RevealStarts()) continue;
    wall->StopWaiting();
    wall->ResumeUpdates();
  }
}

void Wall::ForceUpdate() {
  meshNeedsUpdate = true;
  UpdateMesh();
}

void Wall::UpdateMesh() {
  if (!meshNeedsUpdate) return;
  WallBuilder builder(halfWidth, meshScale);
  // Has to come first: the mesh and the polygon points below are both read from what the layout
  // puts into the builder.
  LayOut(builder);

  auto* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
  filter->mesh = std::make_shared<Mesh>(builder.CreateMesh());
  filter->mesh->MarkChanged();

  auto* collider = GetComponent<PolygonCollider2D>();
  if (!collider) collider = gameObject()->AddComponent<PolygonCollider2D>();
  collider->SetPoints(builder.GetPolygonPoints());

  meshNeedsUpdate = false;
}

void Wall::LayOut(WallBuilder& builder) {
  Transform& t = transform();
  t.SetLocalRotation(static_cast<float>(startDegree));
  t.SetLocalScale(flipped ? Vector3{-1.0f, 1.0f, 1.0f} : Vector3{1.0f, 1.0f, 1.0f});

  GameObject* object = gameObject();
  // A wall without pieces gets one default piece: a straight of 64 mesh units.
  if (object->childCount() == 0) object->engine().CreateObject("Wall.0", object);

  std::vector<WallPartData> parts;
  parts.reserve(static_cast<size_t>(object->childCount()));
  for (int i = 0; i < object->childCount(); ++i) {
    GameObject* child = object->GetChild(i);
    auto* part = child->GetComponent<WallPart>();
    if (!part) part = child->AddComponent<WallPart>();
    child->SetName("Wall." + std::to_string(i));
    parts.push_back(part->data());
    // Every piece of the child (a second one is ignored) is now met by this layout.
    for (const auto& c : child->components())
      if (auto* p = dynamic_cast<WallPart*>(c.get())) p->ClearUpdated();
  }

  WallLayout layout = LayOutWall(builder, parts, kExtraRadius);
  // Each piece's object sits at the start of its piece, wall-local, unrotated.
  for (int i = 0; i < object->childCount(); ++i) {
    Transform& ct = object->GetChild(i)->transform();
    const Vector2 origin = layout.segments[static_cast<size_t>(i)].origin;
    ct.SetLocalPosition({origin.x, origin.y, 0.0f});
    ct.SetLocalRotation(0.0f);
    ct.SetLocalScale({1.0f, 1.0f, 1.0f});
  }

  mShape.emplace(std::move(layout), halfWidth * meshScale);
  ++mLayoutVersion;
  ++msPlacementEpoch;
  mCacheValid = false;
  // From now on every move of the wall counts in the epoch.
  t.AddListener(this);
}

void Wall::Reveal() {
  if (!mShow) {
    float ballY = 0.0f;
    // Without a target, or when it gives no height, the wall stays hidden. With the ball at y = 10
    // and revealDistance 3, the reveal begins once the wall's y is below 13.
    if (msRevealTarget && msRevealTarget->RevealHeight(ballY) &&
        transform().position().y < ballY + revealDistance) {
      mShow = true;
      mShowingLength = 0.0f;
    }
    if (!mShow) return;
  }
  if (!mMeshRenderer) return;
  mMeshRenderer->SetEnabled(true);

  float v = mShowingLength;
  if (v > -1.0f) {
    // Dividing by meshScale gives mesh units: 5 / 0.01 is 500 per second, so a centre line of 2
    // wall-local units (200 mesh units) takes 0.4 seconds.
    v += Time::deltaTime() * kWallRevealSpeed / meshScale;
    mShowingLength = v;
    // Past the end the length becomes -1, which stops the growth on later frames and shows the
    // whole wall.
    if (v > totalLengthCenter() / meshScale) {
      v = -1.0f;
      mShowingLength = -1.0f;
    }
  }
  SetMatMaxDistance(v);
}

void Wall::SetMatMaxDistance(float value) {
  if (value == mMatMaxDistance || !mMeshRenderer) return;
  if (Material* material = mMeshRenderer->material()) material->SetFloat(mMaxDistanceId, value);
  mMatMaxDistance = value;
}

void Wall::DescribeFields(FieldTable<Wall>& t) {
  // Each Range follows the Add of the field it bounds, so keep the pairs together when reordering.
  t.Add("flipped", &Wall::flipped)
      .Add("halfWidth", &Wall::halfWidth)
      .Range(0.01, 1024)
      .Add("revealDistance", &Wall::revealDistance)
      .Range(-1e5, 1e5)
      .Add("isLoop", &Wall::isLoop)
      .Add("isBouncing", &Wall::isBouncing)
      .Add("startDegree", &Wall::startDegree)
      .Range(-3600, 3600)
      .Add("m_WallId", &Wall::m_WallId)
      .Range(-1, 1e6)
      // The outline's two end edges; each piece counts its own.
      .Shapes([](const Wall&) { return 2; });
}
