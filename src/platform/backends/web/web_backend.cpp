#include "platform/backends/web/web_backend.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/backends/web/web.h"
#include "platform/core/log.h"

// The page hooks, in JavaScript. EM_JS rather than EM_ASM: its body may hold commas.
// clang-format off

// After each frame. The first sets the ready flag the page and its tests wait for, and
// storeText(), which reads the saved store as the last save left it (null before any save)
// without involving the game; every frame updates the count.
EM_JS(void, innerline_page_frame, (int frame), {
  if (!window.innerline || !window.innerline.ready) {
    window.innerline = {
      ready: true,
      frame: frame,
      // Holds the game's frames (the page keeps drawing nothing new) until resume(); step(n)
      // runs n more frames while held. Browser tests use it to put a touch on an exact frame.
      pause: function() { Module['_innerline_page_hold'](1, 0); },
      step: function(n) { Module['_innerline_page_hold'](1, n); },
      resume: function() { Module['_innerline_page_hold'](0, 0); },
      // The summary object of the command line, when the program exports it.
      status: function() {
        return Module['_innerline_page_status'] ? JSON.parse(UTF8ToString(Module['_innerline_page_status']())) : null;
      },
      storeText: function() {
        try {
          return FS.readFile('/data/store.json', {encoding: 'utf8'});
        } catch (e) {
          return null;
        }
      }
    };
  }
  window.innerline.frame = frame;
});

EM_JS(int, innerline_page_asks_pause, (), {
  return Module['innerlinePagePaused'] ? 1 : 0;
});

// A phone or tablet: its primary pointer is a finger that cannot hover (web/shell.html uses the
// same test for its overlay).
EM_JS(int, innerline_page_handheld, (), {
  return window.matchMedia('(pointer: coarse) and (hover: none)').matches ? 1 : 0;
});

// web/shell.html goes back past its own history entry; another shell leaves nothing to do.
EM_JS(void, innerline_page_leave, (), {
  if (Module['innerlineLeavePage']) Module['innerlineLeavePage']();
});

// A new tab that cannot reach back into the game's page (noopener).
EM_JS(void, innerline_page_open_tab, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener');
});

// The level editor's text and files. A copy also stays in window.innerline.copied, for the
// page's tests; a picked file waits in window.innerline.picked until the game takes it.
EM_JS(void, innerline_page_copy_text, (const char* text), {
  var t = UTF8ToString(text);
  window.innerline = window.innerline || {};
  window.innerline.copied = t;
  try {
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(t).catch(function() {});
  } catch (e) {}
});

EM_JS(int, innerline_page_offer_file, (const char* name, const char* text), {
  try {
    var blob = new Blob([UTF8ToString(text)], {type: "application/json"});
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
    return 1;
  } catch (e) {
    return 0;
  }
});

// A file larger than the loader takes (4 MiB) arrives empty, unread.
EM_JS(void, innerline_page_pick_file, (), {
  var input = document.createElement("input");
  input.type = "file";
  input.accept = ".json,application/json,text/plain";
  input.onchange = function() {
    var f = input.files && input.files[0];
    if (!f) return;
    window.innerline = window.innerline || {};
    if (f.size > 4194304) {
      window.innerline.picked = "";
      return;
    }
    f.text().then(function(t) { window.innerline.picked = t; });
  };
  input.click();
});

EM_JS(int, innerline_page_picked_bytes, (), {
  if (!window.innerline || typeof window.innerline.picked !== "string") return -1;
  return lengthBytesUTF8(window.innerline.picked);
});

EM_JS(void, innerline_page_take_picked, (char* buffer, int size), {
  stringToUTF8(window.innerline.picked, buffer, size);
  delete window.innerline.picked;
});

// navigator.vibrate where the browser has it (phones); nothing elsewhere.
EM_JS(void, innerline_page_vibrate, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});

EM_JS(int, innerline_page_reduced_motion, (), {
  return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
});

// clang-format on

namespace {

// The running loop: created once by Run and kept for the page's lifetime, since the browser
// calls back into it after main() has been left.
struct WebLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
  int frames = 0;
  bool held = false;  // window.innerline.pause(): frames wait for steps
  int steps = 0;      // frames still to run while held
};

WebLoop* gLoop = nullptr;     // the one loop, for the page's hold hook
int gBackGestures = 0;        // the page's back gestures not yet taken by a frame
bool gBackThisFrame = false;  // this frame's back key came from a back gesture

// One browser animation frame: the game's frame (which presents), then the page hooks. While
// the page holds the game, a frame runs only for each step asked for.
void RunWebFrame(void* arg) {
  auto* loop = static_cast<WebLoop*>(arg);
  if (loop->held) {
    if (loop->steps == 0) return;
    --loop->steps;
  }
  const bool more = loop->frame();
  innerline_page_frame(++loop->frames);
  if (more) return;
  emscripten_cancel_main_loop();
  ReportExit(loop->finish());
}

// The page's host: a page cannot hide itself; where its back gesture asked for that, the page
// is left instead, as the gesture would have left it without the game.
class PageHost : public HostSystem {
 public:
  explicit PageHost(Log& log) : mLog(log) {}

  void MoveTaskToBack() override {
    if (gBackThisFrame) {
      mLog.Info("HOST: moving to background: the page's back gesture leaves the page");
      innerline_page_leave();
    } else {
      mLog.Info("HOST: Would move to background now (a web page cannot move itself there)");
    }
  }

  void OpenUrl(const std::string& url) override {
    if (!IsWebAddress(url)) {
      mLog.Error(RefusedAddressMessage(url));
      return;
    }
    innerline_page_open_tab(url.c_str());
  }

  std::chrono::system_clock::time_point UtcNow() const override {
    return std::chrono::system_clock::now();
  }

  // The level editor's: the clipboard, a download, the file picker.
  bool CopyText(const std::string& text) override {
    innerline_page_copy_text(text.c_str());
    return true;
  }
  bool OfferFile(const std::string& fileName, const std::string& text) override {
    return innerline_page_offer_file(fileName.c_str(), text.c_str()) != 0;
  }
  bool PickFile() override {
    innerline_page_pick_file();
    return true;
  }
  std::optional<std::string> TakePickedFile() override {
    const int bytes = innerline_page_picked_bytes();
    if (bytes < 0) return std::nullopt;
    std::string text(static_cast<size_t>(bytes) + 1, '\0');
    innerline_page_take_picked(text.data(), bytes + 1);
    text.resize(static_cast<size_t>(bytes));
    return text;
  }
  /// The phone's vibration, through the browser's vibration interface where it has one.
  void Vibrate(int milliseconds) override { innerline_page_vibrate(milliseconds); }

  /// The page's prefers-reduced-motion.
  bool PrefersReducedMotion() const override { return innerline_page_reduced_motion() != 0; }

 private:
  Log& mLog;
};

}  // namespace

// The page's hold hook (window.innerline.pause/step/resume).
extern "C" EMSCRIPTEN_KEEPALIVE void innerline_page_hold(int held, int steps) {
  if (!gLoop) return;
  gLoop->held = held != 0;
  gLoop->steps += held ? steps : 0;
  if (!held) gLoop->steps = 0;
}

// The page's popstate handler: one back gesture, for the next frame's input.
extern "C" EMSCRIPTEN_KEEPALIVE void innerline_page_back() {
  ++gBackGestures;
}

std::unique_ptr<WebBackend> WebBackend::Create(const SdlBackendConfig& config, std::string& error) {
  ImplPtr impl = Open(config, error);
  if (!impl) return nullptr;
  return std::unique_ptr<WebBackend>(new WebBackend(std::move(impl)));
}

int WebBackend::Run(std::function<bool()> frame, std::function<int()> finish) {
  // Owned by the browser's loop from here on; never freed, as the page never returns to us.
  auto* loop = new WebLoop{std::move(frame), std::move(finish)};
  gLoop = loop;
  // 0 fps: one frame per requestAnimationFrame, paced by the display. simulate_infinite_loop
  // throws out of main() to the browser; nothing after this call runs.
  emscripten_set_main_loop_arg(RunWebFrame, loop, 0, /*simulate_infinite_loop=*/1);
  return 0;  // not reached
}

std::unique_ptr<HostSystem> WebBackend::CreateHost(Log& log) {
  return std::make_unique<PageHost>(log);
}

bool WebBackend::PausesOnFocusLoss() const {
  return innerline_page_handheld() != 0;
}

bool WebBackend::PlatformAsksForPause() const {
  return innerline_page_asks_pause() != 0;
}

int WebBackend::TakeBackPresses() {
  const int n = gBackGestures;
  gBackGestures = 0;
  gBackThisFrame = n > 0;
  return n;
}
