// What a backend provides to the frame loop: the loop itself, input events, the frame's time,
// presenting and reading back the picture. The headless backend drives tests and tools; the SDL
// backend drives the window on the desktop; the web backend (the SDL backend with the page's
// rules) drives the canvas in the browser. A new backend starts from
// backend_template.h; each opens with a block: what it is, its limits, its dependencies.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backends/window_placement.h"

class ApplicationPause;
#include "platform/render/draw_context.h"
#include "platform/services/services.h"

class InputState;
class Log;

class Backend {
 public:
  virtual ~Backend() = default;
  /// Runs the frames: calls `frame` once per display frame until it returns false, then
  /// returns `finish()`. A plain loop, unless the platform drives the frames itself (the
  /// browser: there Run does not return, so what the functions use must not live on the
  /// caller's stack).
  virtual int Run(std::function<bool()> frame, std::function<int()> finish) {
    while (frame()) {
    }
    return finish();
  }
  /// Feeds this frame's events into `input` (after InputState::BeginFrame) and updates the
  /// application pause it was attached to. Returns false when the user asked to quit.
  virtual bool PollEvents(InputState& input, int frame) = 0;
  /// Where the backend reports that the application is away (the engine's); not owned, and
  /// it must outlive the backend. A backend without one never pauses.
  virtual void AttachApplicationPause(ApplicationPause& pause) { mPause = &pause; }
  /// Seconds since the previous display frame.
  virtual double FrameTime() = 0;
  /// What FrameTime measures. A fixed or scripted time runs every step due, so a run repeats
  /// exactly; a real clock's frame runs a bounded number of steps.
  enum class Timing {
    Fixed,     // the same time every frame (--dt): a display rate given in a few decimals
    Scripted,  // seeded random times (--dt-jitter), taken as they are
    Real,      // the time measured between frames
  };
  virtual Timing timing() const { return Timing::Fixed; }
  /// Whether Render draws anything (the headless backend does not).
  virtual bool Draws() const { return true; }
  /// Draws the frame (the world, then the screen-space pass); called in the engine's render step.
  virtual void Render(const DrawContext& context) = 0;
  /// Shows the drawn frame.
  virtual void Present() {}
  /// Writes the last drawn frame as PNG; false (with a logged error) if there is no picture.
  virtual bool Screenshot(const std::string& path) = 0;
  /// Draws the world once more into a picture of `width` × `height` pixels (independent of the
  /// window) and writes it as PNG; false (with a logged error) if this backend draws nothing.
  virtual bool RenderPicture(const DrawContext& context, int width, int height,
                             const std::string& path) = 0;
  /// The host system behind this backend's window (moving to the background, opening web
  /// addresses), logging to `log`; nullptr keeps the engine's headless host.
  virtual std::unique_ptr<HostSystem> CreateHost(Log& /*log*/) { return nullptr; }
  /// Shows a player's window where it was when the game last closed (`saved`, if a display still
  /// shows it), else at the largest portrait size that fits its display's usable area. Does
  /// nothing for a window the command line sized, offscreen or without a window.
  virtual void PlaceWindow(const std::optional<WindowPlacement>& /*saved*/) {}
  /// A player's window's size and place (when not fullscreen or maximised) and whether it is
  /// fullscreen, to be remembered; nullopt when there is nothing to remember.
  virtual std::optional<WindowPlacement> CurrentPlacement() const { return std::nullopt; }

 protected:
  ApplicationPause* mPause = nullptr;  // non-owning
};
