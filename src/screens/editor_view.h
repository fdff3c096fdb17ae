// EditorView: the level editor's picture of the level and its touch surface. It draws the band
// (scrolled vertically, seen whole across), the grid, the walls with their inner side, the
// start, the goal, the obstacles, the proof's path and the handles of what is selected, and
// turns presses and drags into the document's commands: a tap selects, a drag on a wall, the
// goal or an obstacle moves it, a drag on a handle turns the wall, or changes a piece's length,
// turn or radius, or the band's top; a drag on empty ground scrolls.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

class LevelDocument;
struct EditorSelection;
struct SolveReport;
class UiDrawList;

/// What the view shows and edits: the editor screen's state.
class EditorViewSource {
 public:
  virtual ~EditorViewSource() = default;
  virtual LevelDocument& document() = 0;
  virtual EditorSelection& selection() = 0;
  /// The world y at the bottom of the view, and a new one (kept in range by the source).
  virtual float scrollY() const = 0;
  virtual void SetScrollY(float y) = 0;
  /// The proof of the level as it stands, when there is one: its path is drawn.
  virtual const SolveReport* proof() const = 0;
};

class EditorView : public Graphic,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerClickHandler,
                   public DragHandler {
 public:
  /// The handles a selection shows.
  enum class Handle { None, Rotate, PieceEnd, Radius, BandTop };

  void Attach(EditorViewSource* source) { mScreen = source; }

  void Submit(const UiNode& node, UiDrawList& out) override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

  /// World units per local unit of the view and back, as of the last drawing.
  Vector2 ScreenToWorld(Vector2 screen) const;
  Vector2 WorldToScreen(Vector2 world) const;
  /// The world height the view shows.
  float visibleHeight() const;
  /// Where a handle of the current selection is (world), if it shows.
  std::optional<Vector2> HandlePosition(Handle handle) const;

  static void DescribeFields(FieldTable<EditorView>& t);

 private:
  /// Takes the view's rectangle and matrix from its canvas's last layout (the input step lays
  /// the canvas out before pointer events; drawing may not have happened yet).
  void Refresh() const;
  Vector2 LocalToWorld(Vector2 local) const;
  Vector2 WorldToLocal(Vector2 world) const;
  float Scale() const;  // local units per world unit
  Handle HandleAt(Vector2 world) const;
  void DragTo(Vector2 world);

  EditorViewSource* mScreen = nullptr;  // non-owning: the screen above owns this view
  // The last drawing's frame: the view's rectangle in its own space and that space's matrix.
  mutable Rect mRect;
  mutable Matrix4x4 mLocalToScreen;
  mutable Matrix4x4 mScreenToLocal;
  mutable bool mLaidOut = false;

  // The gesture under way.
  enum class Gesture { None, Scroll, MoveWall, MoveGoal, MoveObstacle, Handle };
  Gesture mGesture = Gesture::None;
  Handle mHandle = Handle::None;
  Vector2 mPressWorld;  // where the press went down
  Vector2 mGrabOffset;  // the moved thing's position minus the press
  float mScrollAtPress = 0.0f;
};
