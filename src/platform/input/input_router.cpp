#include "platform/input/input_router.h"

#include <algorithm>

void InputRouter::Add(InputHandler& handler, int order) {
  const auto at = std::find_if(mEntries.begin(), mEntries.end(),
                               [order](const Entry& e) { return e.order < order; });
  mEntries.insert(at, {&handler, order});
}

void InputRouter::Remove(InputHandler& handler) {
  std::erase_if(mEntries, [&handler](const Entry& e) { return e.handler == &handler; });
}

void InputRouter::Route(InputState& input) {
  // A copy, so a handler that adds or removes handlers does not disturb this pass. Its storage
  // is kept from frame to frame, so that routing allocates nothing (a nested pass gets its own).
  std::vector<Entry> entries = std::move(mPassScratch);
  entries.assign(mEntries.begin(), mEntries.end());
  for (const Entry& e : entries)
    if (std::any_of(mEntries.begin(), mEntries.end(),
                    [&e](const Entry& live) { return live.handler == e.handler; }))
      e.handler->OnInput(input);
  mPassScratch = std::move(entries);
}
