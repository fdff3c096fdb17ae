// What drawing a frame reads from the engine.
#pragma once

#include <filesystem>

class Log;

/// What drawing a frame reads from the engine (Engine::drawContext): where the shaders are,
/// where drawing errors go ("GL:" lines) and the game time that time-driven materials use.
struct DrawContext {
  const std::filesystem::path& shadersDir;
  Log& log;
  float time = 0.0f;
};
