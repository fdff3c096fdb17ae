// The template of a new backend: copy it to backends/name/name_backend.h (and a .cpp), rename
// the class and fill each function in. As it stands it is a working null backend — no window,
// a fixed frame time, no input, no pictures — which tests/platform compiles and runs, so it
// keeps up with Backend.
//   What it is: (the platform or device it drives).
//   Limits: (what it cannot do: pictures, audio, input kinds, pausing).
//   Depends on: (the libraries only this folder includes; list them in CMake privately).
#pragma once

#include <string>

#include "platform/backends/backend.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

class TemplateBackend : public Backend {
 public:
  /// Device events of this frame into `input` (keys, touches, with the mouse as finger 0);
  /// report the application away or back through mPause->Set(reason, away). False on quit.
  bool PollEvents(InputState& /*input*/, int /*frame*/) override { return true; }
  /// Seconds since the previous frame (a real clock for a device, a fixed step for tools).
  double FrameTime() override { return 1.0 / 60.0; }
  /// Timing::Real for a device's clock (the engine then bounds the steps per frame).
  Timing timing() const override { return Timing::Fixed; }
  /// False for a backend that draws nothing (the engine then records no motion to draw).
  bool Draws() const override { return false; }
  /// Draw the frame: the world through Camera::main(), then the screen pass (see gl/).
  void Render(const DrawContext& /*context*/) override {}
  bool Screenshot(const std::string& path) override {
    if (Log* log = Log::Running()) log->Error("GL: no picture to write to " + path);
    return false;
  }
  bool RenderPicture(const DrawContext& /*context*/, int /*width*/, int /*height*/,
                     const std::string& path) override {
    return Screenshot(path);
  }
  // Optional: Present() to show the frame; CreateHost(log) for moving to the background and
  // opening web addresses on this platform; Run(frame, finish) where the platform drives the
  // frames itself (as the browser does for WebBackend).
};
