/*
 * Combines independent pause reasons into one state and reports only its transitions.
 */
#include "platform/core/app_pause.h"

#include <algorithm>

void ApplicationPause::Set(Reason reason, bool on) {
  const bool was = paused();
  const auto bit = static_cast<unsigned>(reason);
  mReasons = on ? (mReasons | bit) : (mReasons & ~bit);
  // With Hidden set (1), adding FocusLost (8) gives 9: still paused, so nobody is called.
  if (paused() == was) return;
  if (was) mResumed = true;
  // A copy: a listener may add or remove listeners.
  const auto listeners = mListeners;
  for (const auto& entry : listeners) entry.second(paused());
}

bool ApplicationPause::TakeResumed() {
  // A resume followed by a new pause keeps the flag until that pause ends too.
  const bool resumed = mResumed && !paused();
  if (resumed) mResumed = false;
  return resumed;
}

int ApplicationPause::AddListener(Listener listener) {
  mListeners.emplace_back(mNextId, std::move(listener));
  return mNextId++;
}

void ApplicationPause::RemoveListener(int id) {
  std::erase_if(mListeners, [id](const auto& entry) { return entry.first == id; });
}
