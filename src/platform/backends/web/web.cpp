#include "platform/backends/web/web.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page hooks, in JavaScript. EM_JS rather than EM_ASM: its body may hold commas.
// clang-format off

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

// clang-format on

void ReportExit(int code) {
  innerline_page_exit(code);
}

EventSink ConsoleEventSink() {
  return [](const std::string& jsonLine) { innerline_page_event(jsonLine.c_str()); };
}

void PersistDataFolder() {
  innerline_page_sync_storage();
}

#else  // the desktop

void ReportExit(int) {}

EventSink ConsoleEventSink() {
  return {};
}

void PersistDataFolder() {}

#endif
