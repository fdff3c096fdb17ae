// The desktop's sound card through SDL: the mixer runs in SDL's audio callback.
#pragma once

#include <memory>

#include "platform/audio/mixer_device.h"

class Log;

/// Opens the default output device (float stereo at the device's rate, a buffer of about
/// 10 ms). Returns nullptr when there is none; `error` then says why.
std::unique_ptr<MixerDevice> OpenSdlAudioDevice(Log& log, std::string& error);
