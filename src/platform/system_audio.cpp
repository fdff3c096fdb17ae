/*
 * Chooses the audio backend at compile time: the web one comes before SDL, and a build with
 * neither returns null and fills `error`.
 */
#include "platform/system_audio.h"

#if defined(__EMSCRIPTEN__)
#include "platform/backends/web/web_audio.h"
#elif defined(INNERLINE_HAVE_SDL)
#include "platform/backends/sdl/sdl_audio.h"
#endif

std::unique_ptr<AudioDevice> OpenSystemAudio(Log& log, std::string& error) {
#if defined(__EMSCRIPTEN__)
  return OpenWebAudioDevice(log, error);
#elif defined(INNERLINE_HAVE_SDL)
  return OpenSdlAudioDevice(log, error);
#else
  (void)log;
  error = "this build has no audio output";
  return nullptr;
#endif
}
