// An SDL backend on the offscreen video driver for pixel tests: a real GLES 3 context of a fixed
// size with no display, a fixed 60 Hz step and no resizing.
#pragma once

#include <memory>
#include <string>

#include "platform/backends/sdl/sdl_backend.h"

/// The backend, or null with the reason in `error` where no GL context can be made here.
inline std::unique_ptr<SdlBackend> CreateOffscreenBackend(int width, int height,
                                                          std::string& error) {
  SdlBackendConfig config;
  config.width = width;
  config.height = height;
  config.offscreen = true;
  config.resizable = false;
  config.fixedDt = 1.0f / 60.0f;
  return SdlBackend::Create(config, error);
}
