// The ball the user controls.
#pragma once

#include "platform/object.h"

/// The ball. Its motion along and between walls lives in the gameplay code.
class Player : public Component {
 public:
  /// Ball radius, world units; also the extra radius the wall queries add to the inner edge.
  float radius = 32.0f;

  /// The ball created last; none before the first and after it is destroyed.
  static Player* Active() { return msActive; }

 protected:
  /// Runs when the object is created: the new ball becomes the active one.
  void Awake() override;
  /// Clears Active when it is this ball.
  void OnDestroy() override;

 private:
  static inline Player* msActive = nullptr;  // non-owning
};
