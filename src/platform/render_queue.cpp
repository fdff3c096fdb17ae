/*
 * Collects the enabled renderers that have something to draw into one list, and computes the
 * camera's world-to-clip matrix. Build tells the kinds apart by dynamic_cast and copies each
 * matrix and sort key. The list is therefore a snapshot, to be rebuilt each frame.
 */
#include "platform/render_queue.h"

#include <algorithm>

#include "platform/render.h"

void RenderQueue::Build() {
  mItems.clear();
  const std::vector<Renderer*>& renderers = Renderer::enabledRenderers();
  uint32_t sequence = 0;
  for (Renderer* r : renderers) {
    DrawItem item;
    item.renderer = r;
    item.sortingOrder = r->sortingOrder;
    item.sequence = sequence++;
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) {
      if (!sprite->sprite) continue;
      item.kind = DrawItem::Kind::Sprite;
    } else if (auto* trail = dynamic_cast<TrailRenderer*>(r)) {
      if (trail->points().size() < 2) continue;
      item.kind = DrawItem::Kind::Trail;
    } else {
      // Whatever is neither sprite nor trail counts as a mesh.
      const MeshFilter* filter = r->GetComponent<MeshFilter>();
      if (!filter || !filter->mesh || filter->mesh->triangles.empty()) continue;
      item.kind = DrawItem::Kind::Mesh;
    }
    item.model = r->transform().localToWorldMatrix();
    mItems.push_back(item);
  }
  std::sort(mItems.begin(), mItems.end(), [](const DrawItem& a, const DrawItem& b) {
    const float za = a.model.m[14], zb = b.model.m[14];
    if (za != zb) return za > zb;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    // Sequence numbers are unique, so full ties still have one order although std::sort is not
    // stable.
    return a.sequence < b.sequence;
  });
}

Matrix4x4 CameraViewProjection(const Camera& camera, float aspect) {
  const float halfHeight = std::max(camera.orthographicSize, 1e-6f);
  const float halfWidth = halfHeight * std::max(aspect, 1e-6f);
  Matrix4x4 projection = Matrix4x4::Scale({1.0f / halfWidth, 1.0f / halfHeight, 0.0f});
  // The right factor applies first. With size 5 and aspect 2, camera-local (10, 5) lands on (1,
  // 1).
  return projection * camera.transform().worldToLocalMatrix();
}
