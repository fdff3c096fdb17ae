#include "app/game_types.h"

#include "gameplay/game_camera.h"
#include "gameplay/goal.h"
#include "gameplay/level.h"
#include "gameplay/player.h"
#include "platform/loader.h"
#include "walls/wall.h"
#include "walls/wall_part.h"

void RegisterGameTypes(ComponentRegistry& registry) {
  // Game component types are listed here, one line each, as their folders provide them.
  registry.Register<Wall>("Wall");
  registry.Register<WallPart>("WallPart");
  registry.Register<Level>("Level");
  registry.Register<Goal>("Goal");
  registry.Register<Player>("Player");
  registry.Register<GameCamera>("GameCamera");
}
