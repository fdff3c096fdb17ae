// The keyboard's and the gamepad's focus in the UI: the button or toggle of the showing screen
// that Return, Space and the gamepad's A press, moved by the arrow keys, Tab and the D-pad, and
// the ring drawn around it.
//
// The focus lives on one screen: the direct child of its canvas that holds the topmost
// interactable selectable marked `autoFocus`, the widget the focus starts on whenever that
// screen comes up. A screen without one (play itself) takes no keys, so Space stays the
// ball's. Up, Down, Left and Right move to the nearest widget that way; Tab and Shift+Tab go
// through the screen's widgets in drawing order, round the end. Left and Right (and the
// gamepad's shoulders) browse the screen's carousel instead when it has one (a BrowseHandler).
// The ring shows from the first key on and hides when the mouse moves or a finger touches; the
// first move key while it is hidden only shows it.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/input/input.h"

class BrowseHandler;
class Canvas;
class Selectable;
class UiDrawList;

class UiFocus {
 public:
  /// Canvas units between a widget's rectangle and its ring, and the ring's width.
  static constexpr float kRingGap = 10.0f;
  static constexpr float kRingWidth = 6.0f;

  /// The input step's part, after the canvases were laid out (`canvases` in drawing order, the
  /// last on top): follows the showing screen, moves the focus, browses, and presses the
  /// focused widget. Returns the key that pressed it (for the caller to claim), or None.
  /// Keys an earlier handler claimed are left alone.
  KeyCode Process(const InputState& input, const std::vector<Canvas*>& canvases);

  /// The focused widget, or nullptr (no screen takes keys).
  Selectable* focused() const { return mFocused.get(); }
  /// Whether the ring is drawn (a widget has the focus and the keys were used since a pointer).
  bool ringShown() const { return mRingShown && focused(); }
  /// Appends the ring around the focused widget to `out` if it is drawn and `canvas` holds it,
  /// laid out by that canvas's last layout.
  void AppendRing(const Canvas& canvas, UiDrawList& out) const;

 private:
  struct Candidate {
    Selectable* selectable = nullptr;  // non-owning, valid for this Process call
    Vector2 centre;                    // screen pixels
  };

  /// The selectables and the carousel of one node's object, as ForEachHandler finds them.
  struct NodeHandlers {
    const GameObject* object = nullptr;
    size_t first = 0, count = 0;      // its selectables in mSelectables, in component order
    BrowseHandler* browse = nullptr;  // the last carousel on it
  };

  void Collect(const std::vector<Canvas*>& canvases);
  /// Brings mHandlers up to date with the canvases' nodes: looked up again only when the
  /// engine's objects changed (components came, went, or were enabled or disabled) or the
  /// nodes are other objects than last time.
  void CacheHandlers(const std::vector<Canvas*>& canvases);
  void Move(Vector2 direction);
  void Step(int step);
  int IndexOfFocused() const;

  ComponentRef<Selectable> mFocused;
  const GameObject* mScreen = nullptr;  // the screen the focus is on; compared, never used
  std::vector<Candidate> mCandidates;   // scratch: the screen's widgets in drawing order
  Selectable* mFirst = nullptr;         // scratch: the screen's topmost autoFocus widget
  BrowseHandler* mBrowse = nullptr;     // scratch: the screen's carousel
  bool mRingShown = false;
  // Every node's handlers, canvas after canvas in drawing order, as of these objects.
  std::vector<NodeHandlers> mHandlers;
  std::vector<Selectable*> mSelectables;
  std::vector<const Canvas*> mHandlersCanvases;
  uint64_t mHandlersObjects = ~uint64_t{0};
};
