// GlobalBackKeyHandler: one per application. When the back key (Escape; Android's back button
// arrives as Escape) goes down and no screen claimed it during the frame, the application moves
// to the background; it is not closed. Screens claim the key with BackKeyHandled() from their
// Update, which always runs before this handler's LateUpdate.
#pragma once

#include "platform/core/object.h"

class GlobalBackKeyHandler : public Component {
 public:
  /// The first handler created, or nullptr.
  static GlobalBackKeyHandler* Instance() { return msInstance; }
  /// Claims the back key for the current frame; nothing when no global handler exists.
  static void BackKeyHandled();
  /// Moves the application to the background through the host (the privacy notice's cancel
  /// uses it too). Hosts that cannot do that (no window, a browser page) only log it.
  static void MoveTaskToBack();

 protected:
  /// Becomes the Instance unless one exists; a later handler stays, inert.
  void Awake() override;
  /// Acts on an unclaimed back key, then clears the claim for the next frame.
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  static GlobalBackKeyHandler* msInstance;  // non-owning

  bool mHandled = false;  // a screen claimed the back key in this frame
};
