// One of the pieces the ball breaks into when it dies: a falling body the physics moves. Once it
// has fallen out of the view below everything it could land on, nothing can bring it back into
// view, and it removes itself so that it costs nothing more.
#pragma once

#include "platform/core/object.h"

class DeathPiece : public Component {
 public:
  /// How far below the view's lower edge and below the lowest still solid shape (world units,
  /// beyond the piece's own size) a piece goes before it is removed.
  static constexpr float kMargin = 1.0f;

 protected:
  void Update() override;

 private:
  bool mFloorKnown = false;
  float mFloorY = 0.0f;  // the lowest still solid shape, found at the first update
};
