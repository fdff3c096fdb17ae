// RectTransform: a UI object's rectangle, placed relative to its parent's rectangle by anchors,
// a pivot, an anchored position and a size delta, in canvas units (y up). The canvas's layout
// writes the result into the object's Transform (its local position), so the object's local
// scale and rotation apply about the pivot as authored.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

template <class T>
class FieldTable;

/// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Edges included, so rectangles that share an edge both contain it.
  bool Contains(Vector2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  bool operator==(const Rect&) const = default;
};

/// Where a rectangle lands inside its parent's.
struct RectPlacement {
  Rect local;             // in the object's own space: the pivot is at the origin
  Vector2 pivotInParent;  // the object's local position, in the parent's space
};

/// The layout rule. With the parent's rectangle P (in the parent's space):
///   anchor corners  a0 = P.min + anchorMin * P.size,  a1 = P.min + anchorMax * P.size
///   size            = (a1 - a0) + sizeDelta
///   pivot position  = a0 + (a1 - a0) * pivot + anchoredPosition
/// With anchorMin == anchorMax, sizeDelta is the size and anchoredPosition the offset of the
/// pivot from the anchor point; with stretched anchors sizeDelta grows (or, negative, shrinks)
/// the span between them.
RectPlacement PlaceRect(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                        Vector2 anchoredPosition, Vector2 sizeDelta);

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};  // fraction of the parent's rectangle, (0, 0) its lower left
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};          // fraction of this rectangle about which it scales and turns
  Vector2 anchoredPosition{};         // canvas units from the anchors' reference point to the pivot
  Vector2 sizeDelta{100.0f, 100.0f};  // canvas units added to the anchors' span

  /// This rectangle in its own space (pivot at the origin), as of the last layout.
  const Rect& rect() const { return mRect; }
  /// Canvas units of this object to screen pixels (origin lower left), as of the last layout.
  const Matrix4x4& localToScreen() const { return mLocalToScreen; }
  /// The screen pixel position of a point of this rectangle given as a fraction of it
  /// ((0.5, 0.5) its centre), as of the last layout.
  Vector2 ScreenPoint(Vector2 fraction) const;

  static void DescribeFields(FieldTable<RectTransform>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class Canvas;
  Rect mRect;
  Matrix4x4 mLocalToScreen;
};
