// Graphic: the base of what a UI object draws in its rectangle (Image, Text), with its colour
// and whether pointers hit it. Image fills the rectangle with a colour, a procedural sprite
// shape or a PNG picture.
#pragma once

#include <memory>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/assets.h"
#include "platform/scene/loader.h"
#include "platform/ui/picture.h"

class UiDrawList;
struct Rect;
struct UiNode;

class Graphic : public Component {
 public:
  /// Tint with alpha; multiplies the sprite's or picture's own colours.
  Color color;
  /// Whether pointers hit this object (and so stop at it instead of what lies beneath).
  bool raycastTarget = true;

  /// The state tint a Button or Toggle applies (normal, pressed, disabled); multiplies `color`.
  void SetStateTint(Color tint) { mStateTint = tint; }
  Color stateTint() const { return mStateTint; }
  /// The colour drawn with: colour × state tint, alpha also × the groups' alpha of `node`.
  Color DrawColor(const UiNode& node) const;

  /// Appends this graphic's quads for the node the canvas's layout found for it.
  virtual void Submit(const UiNode& node, UiDrawList& out) = 0;

  template <class T>
  static void DescribeBase(FieldTable<T>& t) {
    t.Add("color", &T::color).Add("raycastTarget", &T::raycastTarget);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Color mStateTint;
};

class Image : public Graphic {
 public:
  /// A procedural shape (circle, ring, square, ...) stretched over the rectangle.
  std::shared_ptr<const Sprite> sprite;
  /// A PNG picture; drawn instead of the sprite when both are set.
  std::shared_ptr<const Picture> picture;
  /// Pictures keep their width to height ratio, centred in the rectangle.
  bool preserveAspect = false;
  /// Without a sprite or picture: corners rounded by this radius (canvas units, at most half
  /// the shorter side), 0 for square corners.
  float cornerRadius = 0.0f;
  /// Without a sprite or picture: only an outline this wide (canvas units) is drawn, inside
  /// the rectangle's edge; 0 fills it.
  float outlineWidth = 0.0f;

  void Submit(const UiNode& node, UiDrawList& out) override;

  static void DescribeFields(FieldTable<Image>& t);
};

/// The index of a procedural sprite shape in the shaders' shape list, or -1.
int SpriteShapeIndex(const std::string& shape);
/// The screen positions of `r`'s corners, `r` in the node's own space: lower left, lower right,
/// upper left, upper right.
void ScreenCorners(const UiNode& node, const Rect& r, Vector2 (&corners)[4]);
