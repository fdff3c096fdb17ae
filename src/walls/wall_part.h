// One authored piece of a wall: a straight or an arc, on a child object of the wall.
#pragma once

#include "platform/core/object.h"
#include "walls/wall_layout.h"

template <class T>
class FieldTable;

/// A piece of its parent's wall. Each piece asks its wall to rebuild in its first frame (unless
/// the wall has been laid out with it by then) and whenever its values are changed through
/// MarkUpdated.
class WallPart : public Component, public WallPartData {
 public:
  /// The piece's values as the layout takes them.
  WallPartData data() const { return *this; }

  /// Call after changing a value: requests the rebuild and runs the per-frame step at once.
  void MarkUpdated();
  /// A rebuild of the parent wall is pending.
  bool updated() const { return mUpdated; }
  /// The parent wall has just been laid out with this piece's current values: a pending
  /// request is already met. Keeps a wall of n pieces from being rebuilt n more times in the
  /// pieces' first frame.
  void ClearUpdated() { mUpdated = false; }

  /// Edges the piece adds to its wall's collision outline.
  static int OutlineEdges(const WallPart& part);
  static void DescribeFields(FieldTable<WallPart>& t);

 protected:
  /// Every frame: rebuilds the parent's wall when a rebuild is pending, then clears the request
  /// (also when the parent has no wall).
  void Update() override {
    Step();
    // MarkUpdated steps at once: once met, a piece has nothing more to poll for.
    if (!mUpdated) PauseUpdates();
  }

 private:
  void Step();

  bool mUpdated = true;
};
