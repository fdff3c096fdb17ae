// The loader's verdict on a level's text inside a running engine (for My levels' saves and
// imports): the level is built from memory and thrown away; nothing of it wakes or plays.
#pragma once

#include "session/my_levels.h"

class Engine;

/// Returns the loader's messages, "no object has a Level component", or empty for a level the
/// game can load.
LevelCheck LoaderLevelCheck(Engine& engine);
