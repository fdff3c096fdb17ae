// The level's finish: reaching it wins, and it vanishes in a spark effect.
#pragma once

#include <memory>

#include "platform/core/object.h"

class Prefab;
template <class T>
class FieldTable;

class Goal : public Component {
 public:
  /// The effect left where the goal was when it is reached; may be none.
  std::shared_ptr<const Prefab> m_Sparks;

  /// Spawns the sparks at the goal's position and rotation as a free object and deactivates
  /// the goal's object. Does nothing when the object is already inactive.
  void Hide();

  static void DescribeFields(FieldTable<Goal>& t);
};
