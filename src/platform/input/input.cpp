#include "platform/input/input.h"

#include <algorithm>

void InputState::BeginFrame() {
  // Claims end with the frame after their key or finger went up.
  std::erase_if(mClaimedKeys, [this](int k) { return !mHeld.count(k); });
  std::erase_if(mClaimedTouches, [this](int id) {
    const Touch* t = Find(id);
    return !t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled;
  });
  mDown.clear();
  mUp.clear();
  mPointerMoved = false;
  std::erase_if(mTouches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : mTouches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // A tap shorter than a frame was reported as began; it ends now.
  for (int id : mEndNextFrame)
    if (Touch* t = Find(id)) t->phase = TouchPhase::Ended;
  mEndNextFrame.clear();
}

void InputState::KeyDown(KeyCode key) {
  const int k = static_cast<int>(key);
  if (!mHeld.insert(k).second) return;
  mDown.insert(k);
  // Lifted and pressed again before a step saw it: a new press, not the claimed one.
  if (mUp.count(k)) mClaimedKeys.erase(k);
}

void InputState::KeyUp(KeyCode key) {
  const int k = static_cast<int>(key);
  if (mHeld.erase(k)) mUp.insert(k);
}

void InputState::ClaimKey(KeyCode key) {
  const int k = static_cast<int>(key);
  // Accepting mUp lets a handler still claim a key in its release frame.
  if (mHeld.count(k) || mUp.count(k)) mClaimedKeys.insert(k);
}

void InputState::ClaimTouch(int fingerId) {
  if (Find(fingerId)) mClaimedTouches.insert(fingerId);
}

Touch* InputState::Find(int fingerId) {
  for (Touch& t : mTouches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

void InputState::TouchDown(int fingerId, Vector2 position) {
  if (Touch* t = Find(fingerId)) {
    t->position = position;
    t->phase = TouchPhase::Began;
    return;
  }
  mTouches.push_back({fingerId, position, {}, TouchPhase::Began});
}

void InputState::TouchMove(int fingerId, Vector2 position) {
  Touch* t = Find(fingerId);
  if (!t) return;
  // Sums several moves in one frame: x going 10, 13, 18 gives 3 + 5 = 8.
  t->deltaPosition += position - t->position;
  t->position = position;
  // A touch keeps "began" for the frame it went down in.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void InputState::TouchUp(int fingerId, Vector2 position, bool cancelled) {
  Touch* t = Find(fingerId);
  if (!t) return;
  t->position = position;
  if (t->phase == TouchPhase::Began) {
    // Ending it at once would overwrite Began before the game could read it.
    mEndNextFrame.push_back(fingerId);
    return;
  }
  t->phase = cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
}

void InputState::ReleaseAll() {
  for (int k : mHeld) mUp.insert(k);
  mHeld.clear();
  for (Touch& t : mTouches) t.phase = TouchPhase::Canceled;
  mEndNextFrame.clear();
}
