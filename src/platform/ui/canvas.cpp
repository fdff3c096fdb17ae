/*
 * Flattens a canvas's object tree into a list of nodes in drawing order, submits graphics from the
 * front of that list and searches it from the back for the element under a point. Layout rebuilds
 * the list through the recursive Walk; Raycast reads what the last Layout left, so it needs one to
 * have run. Canvases and groups enter their object's UiParts in Awake and leave in OnDestroy, and
 * Walk finds groups, rectangles and graphics there. Enabled canvases also stand in a shared list
 * in the order they were enabled.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_locals.h"
#include "platform/render/render.h"
#include "platform/scene/loader.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_parts.h"

namespace {
// One engine's (EngineLocals).
std::vector<Canvas*> gCanvases = (EngineLocals::Register(gCanvases), std::vector<Canvas*>());
std::vector<Canvas*>& EnabledCanvases() {
  return gCanvases;
}

/// The point in the node's own space, or false when its matrix flattens it (a scale of 0).
bool ToLocal(const Matrix4x4& m, Vector2 screen, Vector2& local) {
  // Inverts the 2x2 part of the matrix after taking off the translation. With scale 2 and offset
  // (10, 20), the screen point (30, 40) gives d = (20, 20), det = 4 and local (10, 10).
  const float det = m.At(0, 0) * m.At(1, 1) - m.At(0, 1) * m.At(1, 0);
  // Written as a negated `>` so that a NaN determinant is refused too.
  if (!(std::fabs(det) > 1e-12f)) return false;
  const Vector2 d{screen.x - m.At(0, 3), screen.y - m.At(1, 3)};
  local = {(d.x * m.At(1, 1) - d.y * m.At(0, 1)) / det,
           (d.y * m.At(0, 0) - d.x * m.At(1, 0)) / det};
  return true;
}
}  // namespace

// ---- CanvasGroup ----------------------------------------------------------------------------

void CanvasGroup::Awake() {
  UiPartsOf(*gameObject()).group = this;
}
void CanvasGroup::OnDestroy() {
  LeaveUiParts(*gameObject(), &UiParts::group, this);
}

void CanvasGroup::DescribeFields(FieldTable<CanvasGroup>& t) {
  t.Add("alpha", &CanvasGroup::alpha)
      .Range(0, 1)
      .Add("interactable", &CanvasGroup::interactable)
      .Add("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// ---- Canvas ---------------------------------------------------------------------------------

float Canvas::ScaleFor(Vector2 reference, float match, int screenWidth, int screenHeight) {
  // The lower bounds of 1 keep a zero-sized screen or reference from causing a division by zero or
  // the logarithm of 0.
  const float w = static_cast<float>(std::max(1, screenWidth)) / std::max(1.0f, reference.x);
  const float h = static_cast<float>(std::max(1, screenHeight)) / std::max(1.0f, reference.y);
  const float t = std::clamp(match, 0.0f, 1.0f);
  if (t <= 0.0f) return w;
  if (t >= 1.0f) return h;
  // Blending logarithms gives a geometric mean: w = 1 and h = 4 at t = 0.5 give 2, not 2.5.
  return std::exp(std::log(w) + (std::log(h) - std::log(w)) * t);
}

float Canvas::scaleFactor() const {
  return ScaleFor(referenceResolution, matchWidthOrHeight, Screen::width(), Screen::height());
}

Vector2 Canvas::size() const {
  const float s = scaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Canvas::Layout(int screenWidth, int screenHeight) {
  mNodes.clear();
  const float s = ScaleFor(referenceResolution, matchWidthOrHeight, screenWidth, screenHeight);
  const Rect canvasRect{0.0f, 0.0f, static_cast<float>(std::max(1, screenWidth)) / s,
                        static_cast<float>(std::max(1, screenHeight)) / s};
  // The canvas covers the screen whatever its own transform says: its space is canvas units
  // from the screen's lower-left corner.
  const Matrix4x4 toScreen = Matrix4x4::Scale({s, s, 1.0f});
  // Walk writes these two fields for children only, so the canvas's own RectTransform is filled in
  // here.
  if (const UiParts* parts = FindUiParts(*gameObject()); parts && parts->rect) {
    parts->rect->mRect = canvasRect;
    parts->rect->mLocalToScreen = toScreen;
  }
  Walk(*gameObject(), canvasRect, toScreen, 1.0f, true, true);
}

// The group state is passed by value, so a group affects its own object and subtree but not its
// siblings. An alpha of 0.5 inside another 0.5 gives 0.25.
void Canvas::Walk(GameObject& object, const Rect& rect, const Matrix4x4& localToScreen, float alpha,
                  bool blocks, bool interactable) {
  const UiParts* parts = FindUiParts(object);
  if (parts && parts->group && parts->group->enabled()) {
    alpha *= parts->group->alpha;
    blocks = blocks && parts->group->blocksRaycasts;
    interactable = interactable && parts->group->interactable;
  }
  UiNode node;
  node.object = &object;
  node.rect = parts ? parts->rect : nullptr;
  // An object with a disabled graphic keeps its node for layout but is neither drawn nor hit.
  node.graphic = parts && parts->graphic && parts->graphic->enabled() ? parts->graphic : nullptr;
  node.localToScreen = localToScreen;
  node.localRect = rect;
  node.alpha = alpha;
  node.blocksRaycasts = blocks;
  node.interactable = interactable;
  // Added before the children, which puts parents beneath them when drawn and after them in
  // Raycast's backward search.
  mNodes.push_back(node);

  for (int i = 0; i < object.childCount(); ++i) {
    GameObject& child = *object.GetChild(i);
    // Skipping a child skips its whole subtree.
    if (!child.activeSelf() || child.destroyed()) continue;
    const UiParts* childParts = FindUiParts(child);
    RectTransform* rt = childParts ? childParts->rect : nullptr;
    Rect childRect = rect;  // an object without a RectTransform covers its parent's rectangle
    if (rt) {
      const RectPlacement p = PlaceRect(rect, rt->anchorMin, rt->anchorMax, rt->pivot,
                                        rt->anchoredPosition, rt->sizeDelta);
      // Layout decides only x and y; z stays as it was set.
      const float z = child.transform().localPosition().z;
      // The position must be written before localMatrix() is read below, or the child and its
      // subtree would be placed with the previous position.
      child.transform().SetLocalPosition({p.pivotInParent.x, p.pivotInParent.y, z});
      childRect = p.local;
    }
    const Matrix4x4 childToScreen = localToScreen * child.transform().localMatrix();
    if (rt) {
      rt->mRect = childRect;
      rt->mLocalToScreen = childToScreen;
    }
    Walk(child, childRect, childToScreen, alpha, blocks, interactable);
  }
}

// The pointer returned points into mNodes, so the next Layout invalidates it.
const UiNode* Canvas::Raycast(Vector2 screenPoint) const {
  for (auto it = mNodes.rbegin(); it != mNodes.rend(); ++it) {
    if (!it->blocksRaycasts || !it->graphic || !it->graphic->raycastTarget) continue;
    Vector2 local;
    if (ToLocal(it->localToScreen, screenPoint, local) && it->localRect.Contains(local))
      return &*it;
  }
  return nullptr;
}

void Canvas::SortedCanvases(std::vector<Canvas*>& out) {
  // Sorts a copy, since the shared list must stay in enabling order to settle ties.
  out.assign(EnabledCanvases().begin(), EnabledCanvases().end());
  // Insertion sort: stable like std::stable_sort, without its scratch buffer (a handful of
  // canvases, sorted twice a frame).
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j - 1]->sortingOrder > out[j]->sortingOrder; --j)
      std::swap(out[j - 1], out[j]);
}

void Canvas::Awake() {
  UiPartsOf(*gameObject()).canvas = this;
}
void Canvas::OnDestroy() {
  LeaveUiParts(*gameObject(), &UiParts::canvas, this);
}
void Canvas::OnEnable() {
  Renderer::OnEnable();
  EnabledCanvases().push_back(this);
}

void Canvas::OnDisable() {
  Renderer::OnDisable();
  std::erase(EnabledCanvases(), this);
}

void Canvas::BuildDrawList(int screenWidth, int screenHeight, UiDrawList& out) {
  Layout(screenWidth, screenHeight);
  for (const UiNode& node : mNodes)
    if (node.graphic) node.graphic->Submit(node, out);
  gameObject()->host().Part<UiInput>().focus().AppendRing(*this, out);
}

void Canvas::DescribeFields(FieldTable<Canvas>& t) {
  t.Add("referenceResolution", &Canvas::referenceResolution)
      .Range(1, 1e5)
      .Add("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Range(0, 1)
      .Add("sortingOrder", &Canvas::sortingOrder)
      .Range(-32768, 32767);
}
