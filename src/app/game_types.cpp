#include "app/game_types.h"

#include "platform/loader.h"

void RegisterGameTypes(ComponentRegistry& /*registry*/) {
  // Game component types are listed here, one line each, as their folders provide them.
}
