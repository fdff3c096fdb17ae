/*
 * Plays scripted input and pauses without a window: each poll reports the injected pause first,
 * then sets Space from the hold callback. Picture requests end in a logged error.
 */
#include "platform/backends/headless/headless_backend.h"

#include "platform/core/app_pause.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

bool HeadlessBackend::PollEvents(InputState& input, int frame) {
  // After InjectPause(10, 3), three polls of frame 10 are away; the fourth finds the count used up
  // and clears the pause.
  const bool away = mPauseFrame > 0 && frame == mPauseFrame && mPausedTicks < mPauseTicks;
  if (away) ++mPausedTicks;
  if (mPause) mPause->Set(ApplicationPause::Reason::Injected, away);
  const bool held = mHeld && mHeld(frame);
  if (held)
    input.KeyDown(KeyCode::Space);
  else
    input.KeyUp(KeyCode::Space);
  return true;
}

bool HeadlessBackend::Screenshot(const std::string& path) {
  if (Log* log = Log::Running())
    log->Error("GL: no picture to write to " + path + ": the headless backend draws nothing");
  return false;
}

bool HeadlessBackend::RenderPicture(const DrawContext& /*context*/, int /*width*/, int /*height*/,
                                    const std::string& path) {
  return Screenshot(path);
}
