// Marks a scene object to survive scene replacement. The engine keeps whole root objects
// alive, so an object placed under a parent keeps its root (and so its siblings) as well.
#pragma once

#include "platform/engine.h"

inline void KeepAcrossScenes(GameObject& object) {
  GameObject* root = &object;
  while (root->parent()) root = root->parent();
  root->engine().DontDestroyOnLoad(root);
}
