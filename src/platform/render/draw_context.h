// What drawing a frame reads from the engine.
#pragma once

#include <filesystem>

#include "platform/core/time.h"

class Log;

/// What drawing a frame reads from the engine (Engine::drawContext): where the shaders are,
/// where drawing errors go ("GL:" lines) and the game clock: the step drawn, how far the frame is
/// past it, and the time that time-driven materials use.
struct DrawContext {
  const std::filesystem::path& shadersDir;
  Log& log;
  const TimeState& time;
};
