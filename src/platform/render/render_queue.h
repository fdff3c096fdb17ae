// What one frame draws, in order, per pass: the enabled renderers on active objects that have
// something to draw, sorted back to front, and the pass's view-projection (the camera's for
// the world, pixels for the screen). No GL here, so the order and
// the matrices can be tested and measured without a context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render.h"

/// One renderer to draw this frame.
struct DrawItem {
  using Kind = RenderKind;
  Renderer* renderer = nullptr;  // non-owning; valid for the frame it was collected in
  Kind kind = Kind::Mesh;
  int sortingOrder = 0;
  uint32_t sequence = 0;  // position in the enabled list: the tie-break that keeps sorting stable
  Matrix4x4 model;        // object to world
};

class RenderQueue {
 public:
  /// Collects the Renderer::enabledRenderers() of `space` that have a mesh, sprite or trail to
  /// draw, and sorts them back to front: in the world larger z first, then smaller
  /// sortingOrder first, then enable order; on the screen by sortingOrder, then enable order.
  /// Reuses its storage: no allocation once the list has grown to the scene's size. World
  /// renderers are placed as drawn `ahead` steps past step `step`, the last one run.
  void Build(RenderSpace space = RenderSpace::World, int step = 0, float ahead = 0.0f);
  const std::vector<DrawItem>& items() const { return mItems; }

 private:
  std::vector<DrawItem> mItems;
};

/// World to clip space for an orthographic camera looking along +z: the camera's object sits at
/// the centre of the view, `orthographicSize` world units reach to the top edge and
/// orthographicSize × aspect to the side edges. z is flattened: order comes from the queue.
Matrix4x4 CameraViewProjection(const Camera& camera, float aspect);
/// The same for the camera as drawn `ahead` steps past step `step` (Camera::DrawnModel).
Matrix4x4 CameraViewProjection(const Camera& camera, float aspect, int step, float ahead);

/// Screen pixels (origin bottom left) to clip space for a picture of width × height pixels.
Matrix4x4 ScreenViewProjection(int width, int height);
