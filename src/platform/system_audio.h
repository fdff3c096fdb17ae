// The sound output of the system the game runs on: the sound card through SDL on the desktop,
// the Web Audio API in the browser.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

class Log;

/// The system's output, or nullptr with `error` saying why (no device, no audio API).
std::unique_ptr<AudioDevice> OpenSystemAudio(Log& log, std::string& error);
