// Canvas: the root of a screen-space UI drawn over the world (a renderer of the screen pass,
// ordered among the other screen renderers by sortingOrder). It scales its reference
// resolution to the screen (by default fitting the design width, as the game camera does),
// lays out the RectTransforms beneath it each frame and answers which element is under a
// screen point. CanvasGroup fades a subtree and keeps input away from it or lets it through.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/render.h"
#include "platform/ui/rect_transform.h"

template <class T>
class FieldTable;
class Graphic;
class UiDrawList;

/// One active object of a canvas as the last layout found it, in drawing order (an object
/// before its children, children in child order).
struct UiNode {
  GameObject* object = nullptr;   // non-owning; valid until the end of the frame
  RectTransform* rect = nullptr;  // nullptr: the object covers its parent's rectangle
  Graphic* graphic = nullptr;     // its enabled Image or Text, if any
  Matrix4x4 localToScreen;        // the object's space to screen pixels
  Rect localRect;                 // the object's rectangle in its own space
  float alpha = 1.0f;             // product of the alphas of the groups on it and above
  bool blocksRaycasts = true;     // no group on it or above lets raycasts through it
  bool interactable = true;       // no group on it or above makes it non-interactable
};

/// Fades a subtree and decides whether it receives pointer input.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;          // multiplies the alpha of everything drawn in the subtree
  bool interactable = true;    // false: buttons and toggles in the subtree do not react
  bool blocksRaycasts = true;  // false: pointers pass through the subtree to what lies beneath

  static void DescribeFields(FieldTable<CanvasGroup>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

class Canvas : public Renderer {
 public:
  Canvas() : Renderer(RenderKind::Canvas) { space = RenderSpace::Screen; }

  /// The design's screen size in canvas units.
  Vector2 referenceResolution{720.0f, 1280.0f};
  /// 0 fits the reference width to the screen width, 1 the heights, values between blend the
  /// two (geometrically).
  float matchWidthOrHeight = 0.0f;
  // sortingOrder (the renderer's): canvases and other screen renderers draw in increasing
  // order, ties in the order they were enabled; the last is on top.

  /// Screen pixels per canvas unit for the current screen size.
  float scaleFactor() const;
  /// The canvas's size in canvas units for the current screen size.
  Vector2 size() const;
  static float ScaleFor(Vector2 referenceResolution, float matchWidthOrHeight, int screenWidth,
                        int screenHeight);

  /// Places every active object beneath the canvas for a screen of the given pixels, writes the
  /// local positions of the RectTransforms and refreshes nodes(). No allocation once the node
  /// list has grown to the canvas's size.
  void Layout(int screenWidth, int screenHeight);
  const std::vector<UiNode>& nodes() const { return mNodes; }
  /// Layout, then every graphic's quads appended to `out` in drawing order, and the keyboard's
  /// focus ring on top when the focused widget is on this canvas.
  void BuildDrawList(int screenWidth, int screenHeight, UiDrawList& out);
  /// The topmost node under `screenPoint` (pixels, origin lower left) whose graphic is an
  /// enabled raycast target and which no group lets raycasts through; nullptr if none.
  const UiNode* Raycast(Vector2 screenPoint) const;

  /// Enabled canvases on active objects, in drawing order (the last on top).
  static void SortedCanvases(std::vector<Canvas*>& out);

  static void DescribeFields(FieldTable<Canvas>& t);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Walk(GameObject& object, const Rect& rect, const Matrix4x4& localToScreen, float alpha,
            bool blocks, bool interactable);

  std::vector<UiNode> mNodes;
};
