#include "walls/wall.h"

#include <memory>

#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "walls/wall_builder.h"
#include "walls/wall_layout.h"
#include "walls/wall_part.h"

Wall::~Wall() {
  if (gameObject()) transform().SetListener(nullptr);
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
  ResumeUpdates();  // the reveal starts again
}

void Wall::Start() {
  if (!mMeshRenderer) return;
  // Each wall reveals on its own, so it draws with its own copy of the level's material.
  mMeshRenderer->material();
  mMeshRenderer->SetEnabled(false);
  mMatMaxDistance = 0.0f;
}

void Wall::Update() {
  UpdateMesh();
  Reveal();
  // Shown whole: every later frame would find nothing to do (a rebuild is made at once by
  // the piece that asks for it), so the wall costs nothing until it is enabled again.
  if (mShow && mShowingLength == -1.0f) PauseUpdates();
}

void Wall::ForceUpdate() {
  meshNeedsUpdate = true;
  UpdateMesh();
}

void Wall::UpdateMesh() {
  if (!meshNeedsUpdate) return;
  WallBuilder builder(halfWidth, meshScale);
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
  t.SetListener(this);
}

void Wall::Reveal() {
  if (!mShow) {
    float ballY = 0.0f;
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
    v += Time::deltaTime() * kWallRevealSpeed / meshScale;
    mShowingLength = v;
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
