// An obstacle: the ball dies on touching it (its trigger collider sits on the "Obstacle"
// layer; the ball's trigger handler reacts). It stays hidden until the ball comes near enough
// below it, then stays shown.
#pragma once

#include "platform/core/object.h"

template <class T>
class FieldTable;

class Obstacle : public Component {
 public:
  /// Height below the obstacle, world units, at which the ball makes it appear. 0 or less:
  /// shown from the start.
  float revealDistance = 0.0f;

  static void DescribeFields(FieldTable<Obstacle>& t);

  bool Show() const { return mShow; }
  /// Stores the flag and applies it at once.
  void SetShow(bool show);

 protected:
  /// Hidden when revealDistance is positive, shown otherwise.
  void OnEnable() override;
  /// While hidden: shows itself once its y is below the ball's y + revealDistance.
  void Update() override;

 private:
  /// The own sprite renderer is enabled, and each direct child active, exactly when shown.
  /// A collider on the obstacle's own object keeps working while hidden; one on a child goes
  /// with the child.
  void ApplyVisibility();

  bool mShow = false;
};
