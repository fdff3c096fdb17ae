// What one frame draws, in order: the enabled renderers on active objects that have something
// to draw, sorted back to front, and the camera's view-projection. No GL here, so the order and
// the matrices can be tested and measured without a context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

class Camera;
class Renderer;

/// One renderer to draw this frame.
struct DrawItem {
  enum class Kind : uint8_t { Mesh, Sprite, Trail };
  Renderer* renderer = nullptr;  // non-owning; valid for the frame it was collected in
  Kind kind = Kind::Mesh;
  int sortingOrder = 0;
  uint32_t sequence = 0;  // position in the enabled list: the tie-break that keeps sorting stable
  Matrix4x4 model;        // object to world
};

class RenderQueue {
 public:
  /// Collects Renderer::enabledRenderers() that have a mesh, sprite or trail to draw, and sorts
  /// them back to front: larger world z first, then smaller sortingOrder first, then enable
  /// order. Reuses its storage: no allocation once the list has grown to the scene's size.
  void Build();
  const std::vector<DrawItem>& items() const { return mItems; }

 private:
  std::vector<DrawItem> mItems;
};

/// World to clip space for an orthographic camera looking along +z: the camera's object sits at
/// the centre of the view, `orthographicSize` world units reach to the top edge and
/// orthographicSize × aspect to the side edges. z is flattened: order comes from the queue.
Matrix4x4 CameraViewProjection(const Camera& camera, float aspect);
