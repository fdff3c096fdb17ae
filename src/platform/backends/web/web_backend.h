// The web backend: the SDL backend built with Emscripten, drawing into the page's canvas
// (WebGL2), with the page's own rules on top: the browser drives the frames (one per
// requestAnimationFrame), a phone's or tablet's browser that loses the focus pauses, the page's
// turn-upright overlay pauses, the page's back gestures are presses of the back key, and web
// addresses open in a new tab. After the first frame the page's `window.innerline` is
// `{ready: true, frame: N, status(), storeText(), pause(), step(n), resume()}` (status(): the
// program's `innerline_page_status()` summary, parsed; pause() holds the frames, step(n) runs n
// of them while held, resume() lets them run again), with `frame` counting on.
//   Limits: Run does not return to its caller (the browser calls the frames after main() has
//           been left, so they must not use the caller's stack); a page cannot move itself to
//           the background: that is logged, or, where the page's back gesture asked for it,
//           the page is left as the gesture would have left it; one canvas.
//   Depends on: the SDL backend (sdl/), Emscripten (emscripten.h), the page's hooks in
//           web/shell.html (Module.innerlinePagePaused, innerlineLeavePage, the back gesture's
//           _innerline_page_back). Built only with Emscripten.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/backends/sdl/sdl_backend.h"

class WebBackend : public SdlBackend {
 public:
  /// Opens the canvas's window and WebGL2 context as SdlBackend::Create does.
  static std::unique_ptr<WebBackend> Create(const SdlBackendConfig& config, std::string& error);

  /// Hands the frames to the browser's loop and does not return; a run that ends (its last
  /// frame returned false) reports finish()'s code to the page (ReportExit).
  int Run(std::function<bool()> frame, std::function<int()> finish) override;
  /// Moving to the background leaves the page on its back gesture and is only logged
  /// otherwise; web addresses open in a new tab with noopener; vibrations go to the
  /// browser's vibration interface, and reduced motion is the page's prefers-reduced-motion.
  std::unique_ptr<HostSystem> CreateHost(Log& log) override;

 protected:
  /// A phone's or tablet's browser: its primary pointer is a finger that cannot hover.
  bool PausesOnFocusLoss() const override;
  /// The page's turn-upright overlay shows (Module.innerlinePagePaused).
  bool PlatformAsksForPause() const override;
  /// The page's back gestures since the last frame.
  int TakeBackPresses() override;

 private:
  explicit WebBackend(ImplPtr impl) : SdlBackend(std::move(impl)) {}
};
