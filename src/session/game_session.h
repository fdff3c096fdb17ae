// GameSession: a session object that lives as long as the application. The first one created
// becomes the Instance and survives scene changes; any later one removes itself at creation.
#pragma once

#include "platform/core/object.h"

class GameSession : public Component {
 public:
  /// The live session, or nullptr before one is created.
  static GameSession* Instance() { return msInstance; }

 protected:
  /// Becomes the Instance (kept across scene changes), or destroys its object when a live
  /// session exists already.
  void Awake() override;
  void OnDestroy() override;

 private:
  static GameSession* msInstance;  // non-owning: the object owns the component
};
