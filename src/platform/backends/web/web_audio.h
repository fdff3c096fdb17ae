// The browser's sound output: the Web Audio API, driven from web_audio.js.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

class Log;

/// An output on the page's audio context; nullptr with `error` when the browser has no Web
/// Audio. The context starts with the first gesture the browser accepts (see web_audio.js);
/// until then its clock stands at 0 and scheduled starts wait for it.
std::unique_ptr<AudioDevice> OpenWebAudioDevice(Log& log, std::string& error);
