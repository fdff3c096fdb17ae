// The SDL2 backend: a window (or SDL's offscreen driver) with an OpenGL ES 3.0 context, input
// from the mouse, touches, the keyboard and the first game controller, real frame time, and the
// GL renderer. The same code runs on the desktop and, built with Emscripten, in the browser.
// A window of any shape shows the main camera's view in a column of the shapes it is designed
// for (Camera::ViewColumn): the game, its UI and its pointers live in that column, and the
// camera's backdrop fills the rest of the window.
//   Limits: one window, one GL context, the first game controller only. In the browser it runs
//           as the web backend (backends/web/web_backend.h), which adds the page's rules
//           through the hooks below (frame loop, pause and focus, back gestures, new tabs).
//   Depends on: SDL2 (video, events, game controller), OpenGL ES 3.0 / WebGL2 through gl/.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/backend.h"

class GlRenderer;

struct SdlBackendConfig {
  int width = 540;  // window size in screen points; portrait like the phones the game is for
  int height = 960;
  bool fullscreen = false;
  /// A player's window: it opens hidden until PlaceWindow shows it where it was or at the
  /// largest portrait size its display takes (width and height are only its first size), and
  /// its placement is followed for CurrentPlacement.
  bool placeWindow = false;
  bool resizable = true;
  bool vsync = true;
  /// SDL's offscreen video driver: a real GL context without any display, for screenshots and
  /// pixel tests. Overrides SDL_VIDEODRIVER.
  bool offscreen = false;
  /// Seconds per frame instead of the measured time (0: measure), so a run is repeatable.
  double fixedDt = 0.0;
  /// When set, replaces the devices: Space is held in the 1-based frames where it says so, and
  /// window events other than quitting are ignored.
  std::function<bool(int)> scriptedHold;
  std::string title = "innerline";
};

class SdlBackend : public Backend {
 public:
  /// Starts SDL's video, opens the window and the GL context. On failure returns nullptr and
  /// sets `error` ("SDL: ..." or "GL: ...").
  static std::unique_ptr<SdlBackend> Create(const SdlBackendConfig& config, std::string& error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  /// Reports the window's and the app's lifecycle there: hidden (also a hidden page), minimised,
  /// sent to the background, the focus lost in a phone's browser, and the page's overlay.
  void AttachApplicationPause(ApplicationPause& pause) override;
  bool PollEvents(InputState& input, int frame) override;
  /// The real time since the last frame (or the fixed step); one nominal frame after a pause.
  double FrameTime() override;
  Timing timing() const override;
  void Render(const DrawContext& context) override;
  void Present() override;
  bool Screenshot(const std::string& path) override;
  bool RenderPicture(const DrawContext& context, int width, int height,
                     const std::string& path) override;
  /// Moving to the background minimises the window, web addresses open in the system's
  /// browser.
  std::unique_ptr<HostSystem> CreateHost(Log& log) override;
  void PlaceWindow(const std::optional<WindowPlacement>& saved) override;
  std::optional<WindowPlacement> CurrentPlacement() const override;

  /// The last drawn picture, RGBA rows from the top.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
  GlRenderer& renderer();
  /// Makes this backend's GL context the current one (when several backends exist in turn).
  void MakeCurrent();
  /// Size of the drawing surface in pixels; Screen::width/height are its column for the main
  /// camera (Camera::ViewColumn), the whole of it without a camera or a designed range.
  int drawableWidth() const;
  int drawableHeight() const;

 protected:
  struct Impl;
  /// Deletes an Impl where its type is known (sdl_backend.cpp), so that a backend built on this
  /// one can hold and pass it on without seeing inside it.
  struct ImplDeleter {
    void operator()(Impl* impl) const;
  };
  using ImplPtr = std::unique_ptr<Impl, ImplDeleter>;
  /// Starts SDL and opens the window and the GL context as Create does, for a backend built on
  /// this one. On failure returns nullptr and sets `error`.
  static ImplPtr Open(const SdlBackendConfig& config, std::string& error);
  explicit SdlBackend(ImplPtr impl);

  // Where the platform around the window has rules of its own (the browser's page), a backend
  // built on this one says so here. Here: a desktop window's.
  /// Whether losing the focus means the player has left. A desktop window keeps playing.
  virtual bool PausesOnFocusLoss() const { return false; }
  /// Whether the platform asks the game to hold still now, beyond what the window's events say;
  /// read once per frame.
  virtual bool PlatformAsksForPause() const { return false; }
  /// Presses of the back key that came from outside the window's events since the last call;
  /// each becomes a press (down and up) in this frame's input.
  virtual int TakeBackPresses() { return 0; }

 private:
  ImplPtr mImpl;
};
