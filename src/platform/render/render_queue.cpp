/*
 * Turns the enabled renderers into a sorted draw list for one pass and builds the matrices that go
 * with it. Build filters by space and content, takes each world renderer's matrix as drawn between
 * steps, then sorts. The camera's matrix must be asked for with the same step and ahead as the
 * list, or the view and the objects would be placed at different times.
 */
#include "platform/render/render_queue.h"

#include <algorithm>

#include "platform/core/object_host.h"
#include "platform/core/time.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"

namespace {
// Whether the renderer has anything to draw this frame, `ahead` steps past the last step.
bool HasContent(const Renderer& r, float ahead) {
  switch (r.kind()) {
    case RenderKind::Sprite:
      return static_cast<const SpriteRenderer&>(r).sprite != nullptr;
    case RenderKind::Trail:
      return static_cast<const TrailRenderer&>(r).points().size() >= 2;
    case RenderKind::Canvas:
      return true;
    case RenderKind::Particles: {
      const auto& emitter = static_cast<const ParticleEmitter&>(r);
      const TimeState& time = r.gameObject()->host().time();
      // Judged at the time being drawn, not the last step's: with a step of 0.02 s and ahead 0.5,
      // that is 0.01 s later.
      return emitter.sprite && emitter.Live(time.time + ahead * time.step);
    }
    case RenderKind::Mesh: {
      const MeshFilter* filter = r.GetComponent<MeshFilter>();
      return filter && filter->mesh && !filter->mesh->triangles.empty();
    }
  }
  return false;
}
}  // namespace

void RenderQueue::Build(RenderSpace space, int step, float ahead) {
  mItems.clear();
  const std::vector<Renderer*>& renderers = Renderer::enabledRenderers();
  uint32_t sequence = 0;
  for (Renderer* r : renderers) {
    // Counted before the filter, so it is the place in the whole enabled list, skipped renderers
    // included.
    const uint32_t position = sequence++;
    if (r->space != space || !HasContent(*r, ahead)) continue;
    DrawItem item;
    item.renderer = r;
    item.kind = r->kind();
    item.sortingOrder = r->sortingOrder;
    item.sequence = position;
    item.model = space == RenderSpace::World ? r->DrawnModel(step, ahead)
                                             : r->transform().localToWorldMatrix();
    mItems.push_back(item);
  }
  const bool byDepth = space == RenderSpace::World;
  std::sort(mItems.begin(), mItems.end(), [byDepth](const DrawItem& a, const DrawItem& b) {
    const float za = a.model.m[14], zb = b.model.m[14];
    if (byDepth && za != zb) return za > zb;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.sequence < b.sequence;
  });
}

namespace {
Matrix4x4 OrthographicProjection(float size, float aspect) {
  const float halfHeight = std::max(size, 1e-6f);
  // Size 5 with aspect 0.5 reaches 5 units up and 2.5 sideways, giving scales of 0.2 and 0.4. The
  // floors avoid dividing by zero.
  const float halfWidth = halfHeight * std::max(aspect, 1e-6f);
  return Matrix4x4::Scale({1.0f / halfWidth, 1.0f / halfHeight, 0.0f});
}
}  // namespace

Matrix4x4 CameraViewProjection(const Camera& camera, float aspect) {
  return OrthographicProjection(camera.orthographicSize, aspect) *
         camera.transform().worldToLocalMatrix();
}

Matrix4x4 CameraViewProjection(const Camera& camera, float aspect, int step, float ahead) {
  // With ahead at zero, the camera's current transform and size are used and the recorded motion
  // is not consulted.
  if (!(ahead > 0.0f)) return CameraViewProjection(camera, aspect);
  float size = camera.orthographicSize;
  const Matrix4x4 model = camera.DrawnModel(step, ahead, size);
  return OrthographicProjection(size, aspect) * model.Inverse();
}

Matrix4x4 ScreenViewProjection(int width, int height) {
  const float w = static_cast<float>(std::max(width, 1)),
              h = static_cast<float>(std::max(height, 1));
  // The scale applies first: on a width of 720, x = 360 becomes 1, then the shift brings it to 0,
  // the centre.
  return Matrix4x4::Translate({-1.0f, -1.0f, 0.0f}) * Matrix4x4::Scale({2.0f / w, 2.0f / h, 0.0f});
}
