// UILevelScrollPanel: the main menu's level carousel. A row of handles (the panel's direct
// children) slides, scales and fades around the panel's centre as its position `scrollIndex`
// (in elements, 0 = the first element centred) moves towards the target `scrollTo`. A drag
// moves the target with the finger; when the finger lifts, the target snaps to the nearest
// whole element inside [minElementIdx, maxElementIdx] and the position follows at snapSpeed.
//
// The handles always stand at the same N slots around the centre, shifted by the fractional
// part of the position: as the position passes a whole number every handle jumps back one slot
// and stands for the next element, which reads as one continuous slide.
#pragma once

// Each handle is a child with a RectTransform and an Image (tinted by the carousel); a Text
// beneath it, if any, shows the level number of the element the handle stands for and fades
// with it. A tap on a handle beside the centre moves the carousel to that level.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/pointer_events.h"

template <class T>
class FieldTable;
class Image;
class RectTransform;
class Text;

class UILevelScrollPanel : public Component,
                           public DragHandler,
                           public PointerClickHandler,
                           public BrowseHandler {
 public:
  /// Where one handle stands for the current position.
  struct HandleLayout {
    float rel = 0;     // distance from the centre, elements
    Vector2 position;  // anchored position, UI units
    float scale = 1;   // local scale in x and y
    int element = 0;   // the element (level index) it stands for
    float alpha = 0;   // 0 outside [minElementIdx, maxElementIdx]
  };

  // Authored; scrollIndex, scrollTo and the range are also written by the main menu.
  float scrollIndex = 0;            // current position, elements
  float scrollTo = 0;               // target position, elements
  float spacing = 80;               // distance between two handles, UI units
  float centerElementScale = 0.3f;  // scale of the handle at the centre
  float elementScale = 0.15f;       // scale one element or more away from the centre
  float visibleWidth = 256;         // UI units over which handles fade out to the sides
  // Tint of the handles (yellow); its alpha is not used.
  Color elementColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
  int minElementIdx = 0;  // first selectable element
  int maxElementIdx = 7;  // last selectable element
  float snapSpeed = 5;    // elements per second

  static void DescribeFields(FieldTable<UILevelScrollPanel>& t);

  /// Layout of handle `i` of `count` at the current scrollIndex.
  HandleLayout LayoutOf(int i, int count) const;
  /// The target a settled carousel holds: `target` rounded to the nearest whole element
  /// (halves to the even neighbour), then clamped to [minIdx, maxIdx].
  static float SnapTarget(float target, int minIdx, int maxIdx);
  /// Moves scrollIndex towards scrollTo by at most `delta` elements, landing on it exactly.
  void DoScroll(float delta);

  /// Snaps the target unless a drag is in progress and moves the position by dt * snapSpeed.
  void Settle(float dt);

  // Drag events. `dx` is the pointer's horizontal movement since the last event, in screen
  // pixels; `canvasScale` is the scale factor of the canvas the carousel is drawn on (screen
  // pixels per UI unit). Moving the finger right moves the carousel towards lower elements.
  void BeginDrag() { mDragging = true; }
  void Drag(float dx, float canvasScale);
  void EndDrag() { mDragging = false; }
  bool dragging() const { return mDragging; }

  /// Drags and taps are ignored while a CanvasGroup above forbids interaction.
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  /// A tap on a handle beside the centre makes its element the target.
  void OnPointerClick(const PointerEventData& e) override;
  /// The keys' and the gamepad's browsing: the target moves `step` elements on from the element
  /// it is heading for, within the range.
  void OnBrowse(int step) override;

  /// Number of handles, fixed before the first frame.
  int handleCount() const { return static_cast<int>(mScrollHandles.size()); }

 protected:
  void Awake() override;
  /// Takes the direct children as the handles, in child order, and lays them out.
  void Start() override;
  /// Snap, move, lay out.
  void Update() override;

 private:
  struct Handle {
    RectTransform* rect = nullptr;  // all non-owning: components of the handle's object
    Image* image = nullptr;
    Text* number = nullptr;
    int shownElement = -1;  // the element whose number the text shows
  };
  void LayOutHandles();
  float CanvasScale() const;
  /// The colour of a handle showing `element` (0-based level index): its chapter's colour, or
  /// elementColor when no chapters are authored.
  Color ElementColor(int element) const;
  /// Whether no CanvasGroup on the carousel or above it forbids interaction, as for a button: a
  /// menu animating away takes no drags or taps (the level behind it is already in play).
  bool TakesPresses() const;

  RectTransform* mRectTransform = nullptr;  // non-owning: on this object
  std::vector<Handle> mScrollHandles;
  bool mDragging = false;
};
