#include "platform/backends/web/web.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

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

EM_JS(void, innerline_page_exit, (int code), {
  window.innerline = window.innerline || {ready: false};
  window.innerline.exitCode = code;
});

EM_JS(void, innerline_page_event, (const char* json), {
  console.log('innerline-event ' + UTF8ToString(json));
});

// web/storage.js defines the sync; a page without it (another shell) keeps /data in memory.
EM_JS(void, innerline_page_sync_storage, (), {
  if (Module['innerlineSyncStorage']) Module['innerlineSyncStorage']();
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

// clang-format on

namespace {

// The running loop: created once by RunMainLoop and kept for the page's lifetime, since the
// browser calls back into it after main() has been left.
struct WebLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
  int frames = 0;
  bool held = false;  // window.innerline.pause(): frames wait for steps
  int steps = 0;      // frames still to run while held
};

WebLoop* gLoop = nullptr;  // the one loop, for the page's hold hook
int gBackGestures = 0;     // the page's back gestures not yet taken by a frame
bool gBackThisFrame = false;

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

}  // namespace

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  // Owned by the browser's loop from here on; never freed, as the page never returns to us.
  auto* loop = new WebLoop{std::move(frame), std::move(finish)};
  gLoop = loop;
  // 0 fps: one frame per requestAnimationFrame, paced by the display. simulate_infinite_loop
  // throws out of main() to the browser; nothing after this call runs.
  emscripten_set_main_loop_arg(RunWebFrame, loop, 0, /*simulate_infinite_loop=*/1);
  return 0;  // not reached
}

void ReportExit(int code) {
  innerline_page_exit(code);
}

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

int TakePageBackGestures() {
  const int n = gBackGestures;
  gBackGestures = 0;
  gBackThisFrame = n > 0;
  return n;
}

bool BackGestureThisFrame() {
  return gBackThisFrame;
}

void LeavePage() {
  innerline_page_leave();
}

EventSink ConsoleEventSink() {
  return [](const std::string& jsonLine) { innerline_page_event(jsonLine.c_str()); };
}

void PersistDataFolder() {
  innerline_page_sync_storage();
}

bool PageAsksForPause() {
  return innerline_page_asks_pause() != 0;
}

bool PausesOnFocusLoss() {
  return innerline_page_handheld() != 0;
}

void OpenInNewTab(const std::string& url) {
  innerline_page_open_tab(url.c_str());
}

#else  // the desktop

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

void ReportExit(int) {}

EventSink ConsoleEventSink() {
  return {};
}

void PersistDataFolder() {}

bool PageAsksForPause() {
  return false;
}

bool PausesOnFocusLoss() {
  return false;
}

void OpenInNewTab(const std::string&) {}

int TakePageBackGestures() {
  return 0;
}

bool BackGestureThisFrame() {
  return false;
}

void LeavePage() {}

#endif
