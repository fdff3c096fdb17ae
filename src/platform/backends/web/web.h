// The page's hooks that are not the web backend's (backends/web/web_backend.h, which runs the
// frames, the page's pause and focus rules, its back gestures and new tabs): the program's exit
// code, the persistent /data folder and the console copy of analytics events. Each does the
// plain desktop thing when the game is not built for the web. Only web.cpp and web_backend.cpp
// include Emscripten.
//   Limits: /data lives in memory until PersistDataFolder copies it to IndexedDB.
//   Depends on: Emscripten (emscripten.h, IDBFS through web/storage.js), web_audio.js for the
//           sound (web_audio.h).
#pragma once

#include "platform/services/services.h"

/// Tells the page the program has ended with `code` (`window.innerline.exitCode`), so a page
/// waiting for its first frame learns that none will come. Nothing on the desktop.
void ReportExit(int code);

/// A sink that prints each analytics event to the browser console as one line,
/// `innerline-event {"event":...,"data":{...}}`; empty (no sink) on the desktop.
EventSink ConsoleEventSink();

/// Called after the store has written a file under the data folder: in the browser, copies
/// /data to IndexedDB (a copy asked for while one runs is followed by another). Nothing on
/// the desktop, where the file is already on disk.
void PersistDataFolder();
