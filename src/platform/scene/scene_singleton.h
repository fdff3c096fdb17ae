// The helpers for a component that exists once for the whole run and outlives scene changes
// (a session, the music, the advert provider).
#pragma once

#include "platform/core/object.h"

/// For T::Awake, with T's instance slot (a non-owning static): the first live T becomes the
/// instance and is kept across scenes, and true is returned. When another live instance exists
/// (one not already marked for removal), `self`'s object is removed at the end of the frame and
/// false is returned: Awake should stop there.
template <class T>
bool ClaimSceneSingleton(T*& instance, T& self) {
  if (instance && instance != &self && !instance->destroyed()) {
    self.gameObject()->host().Destroy(self.gameObject());
    return false;
  }
  instance = &self;
  self.gameObject()->host().DontDestroyOnLoad(self.gameObject());
  return true;
}

/// For T::OnDestroy: empties the slot if `self` holds it.
template <class T>
void ReleaseSceneSingleton(T*& instance, T& self) {
  if (instance == &self) instance = nullptr;
}
