// What the app needs from the browser, behind functions that do the plain desktop thing when
// the game is not built for the web: the frame loop, the page's hooks, the persistent /data
// folder and the console copy of analytics events. Only web.cpp includes Emscripten.
//   Limits: the browser drives the frames (RunMainLoop does not return there); a page cannot
//           move itself to the background; /data lives in memory until PersistDataFolder
//           copies it to IndexedDB. The window, GL and input are the SDL backend's, built
//           with Emscripten.
//   Depends on: Emscripten (emscripten.h, IDBFS), web_audio.js for the sound.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/services/services.h"

/// Runs the game's frames: calls `frame` once per displayed frame until it returns false,
/// then returns `finish()`. On the desktop this is a plain loop. In the browser the frames
/// come from requestAnimationFrame and this function does not return to its caller; what the
/// functions use must not live on the caller's stack (capture owning pointers), since the
/// browser calls them after main() has been left. `finish` runs after the last frame and its
/// result goes to ReportExit. After the first frame the page's
/// `window.innerline` is `{ready: true, frame: N, status(), storeText(), pause(), step(n),
/// resume()}` (status(): the program's `innerline_page_status()` summary, parsed; pause()
/// holds the frames, step(n) runs n of them while held, resume() lets them run again), with `frame`
/// counting on.
int RunMainLoop(std::function<bool()> frame, std::function<int()> finish);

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

/// In the browser, opens `url` in a new tab with noopener (the new page gets no handle on the
/// game's); the caller has checked it is a web address. Nothing on the desktop.
void OpenInNewTab(const std::string& url);

/// The level editor's page hooks (nothing, or false, on the desktop): copies text to the
/// clipboard (and to `window.innerline.copied`); offers a file as a download; opens the file
/// picker; and the text of a file picked since (a file over 4 MiB arrives empty).
void CopyToPage(const std::string& text);
bool OfferPageFile(const std::string& fileName, const std::string& text);
void PickPageFile();
std::optional<std::string> TakePagePickedFile();

/// True while the page asks the game to hold still: a phone held sideways, under the overlay
/// that asks to turn it upright (`Module.innerlinePagePaused`). False on the desktop.
bool PageAsksForPause();

/// True when losing the focus means the player has left: a phone's or tablet's browser. A
/// desktop browser's or program's window keeps playing while another window has the focus.
bool PausesOnFocusLoss();

/// The page's back gestures (a phone's back gesture or key, the browser's back button) since
/// the last call, each of which the game takes as a press of its back key; the page keeps a
/// history entry of its own so that a gesture stays on the page (web/shell.html). Call once
/// per frame, before the frame's input is read. 0 on the desktop.
int TakePageBackGestures();

/// Whether this frame's back key came from a back gesture of the page (TakePageBackGestures).
bool BackGestureThisFrame();

/// Leaves the page as its back gesture would have without the game: what the game's back key
/// does where an app would move to the background. Nothing on the desktop.
void LeavePage();
