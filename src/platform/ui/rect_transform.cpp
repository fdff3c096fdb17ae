/*
 * Holds the arithmetic that places a rectangle inside its parent's, and the component that carries
 * its inputs and results. Canvas, a friend, writes the rectangle and screen matrix that
 * ScreenPoint reads, so its answers are as old as the last layout.
 */
#include "platform/ui/rect_transform.h"

#include "platform/scene/loader.h"
#include "platform/ui/ui_parts.h"

RectPlacement PlaceRect(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                        Vector2 anchoredPosition, Vector2 sizeDelta) {
  const Vector2 a0{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  const Vector2 a1{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  const Vector2 span = a1 - a0;
  const Vector2 size = span + sizeDelta;
  // The pivot is placed on the anchors' span, not the final size, so sizeDelta grows the rectangle
  // around it. In a 200x100 parent, with full stretch, a centred pivot and sizeDelta (-20, -10),
  // the size is 180x90, the pivot (100, 50) and the local corner (-90, -45).
  const Vector2 pivotPos{a0.x + span.x * pivot.x + anchoredPosition.x,
                         a0.y + span.y * pivot.y + anchoredPosition.y};
  return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, pivotPos};
}

Vector2 RectTransform::ScreenPoint(Vector2 fraction) const {
  // The fraction is not clamped, so values outside 0 to 1 give points beyond the rectangle.
  const Vector2 local{mRect.x + fraction.x * mRect.width, mRect.y + fraction.y * mRect.height};
  return mLocalToScreen.MultiplyPoint(local);
}

void RectTransform::Awake() {
  UiPartsOf(*gameObject()).rect = this;
}
void RectTransform::OnDestroy() {
  LeaveUiParts(*gameObject(), &UiParts::rect, this);
}

void RectTransform::DescribeFields(FieldTable<RectTransform>& t) {
  t.Add("anchorMin", &RectTransform::anchorMin)
      .Range(-100, 100)
      .Add("anchorMax", &RectTransform::anchorMax)
      .Range(-100, 100)
      .Add("pivot", &RectTransform::pivot)
      .Range(-100, 100)
      .Add("anchoredPosition", &RectTransform::anchoredPosition)
      .Range(-1e5, 1e5)
      .Add("sizeDelta", &RectTransform::sizeDelta)
      .Range(-1e5, 1e5);
}
