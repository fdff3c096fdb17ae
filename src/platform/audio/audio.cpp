/*
 * Turns sound names into cached clips and forwards volume and suspension to the current output. A
 * first load runs decoding, resampling and device preparation in that order; later loads return
 * the same shared clip. Volume and the suspended flag are also kept here, so they outlive a change
 * of device.
 */
#include "platform/audio/audio.h"

#include <algorithm>

#include "platform/audio/mixer_device.h"
#include "platform/core/log.h"
#include "platform/scene/fields.h"

Audio::Audio(std::filesystem::path soundsDir, Log& log)
    : mSoundsDir(std::move(soundsDir)),
      mLog(log),
      mDevice(std::make_unique<OfflineAudioDevice>(log)) {}

Audio::~Audio() {
  // The output goes first: it may still read the clips' samples until it is closed.
  mDevice.reset();
  mClips.clear();
}

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
  mDevice = std::move(device);
  // Brings the new output to the state set before the swap.
  mDevice->SetMasterVolume(mMasterVolume);
  if (mSuspended) mDevice->Suspend();
  mLog.Info("AUDIO: " + mDevice->Describe());
}

std::shared_ptr<const AudioClip> Audio::LoadClip(const std::string& name, std::string& error) {
  if (auto it = mClips.find(name); it != mClips.end()) return it->second;
  // Every caller names a file under assets/sounds; this keeps it there whoever calls.
  if (!IsNameInsideAssets(name)) {
    error = "\"" + name + "\" names a file outside the assets folder";
    return nullptr;
  }
  const bool samples = mDevice->needsSamples();
  std::optional<PcmData> pcm = DecodeAudioFile(mSoundsDir / name, samples, error);
  if (!pcm) return nullptr;
  // A device rate of zero or below leaves the clip at its own rate.
  if (const int rate = mDevice->sampleRate(); rate > 0 && rate != pcm->sampleRate)
    pcm = Resample(*pcm, rate);
  auto clip = std::make_shared<AudioClip>(name, std::move(*pcm));
  mDevice->Prepare(*clip);
  // Reached only on success, so a name that failed is tried afresh next time.
  mClips.emplace(name, clip);
  return clip;
}

void Audio::SetMasterVolume(float volume) {
  mMasterVolume = std::clamp(volume, 0.0f, 1.0f);
  mDevice->SetMasterVolume(mMasterVolume);
}

void Audio::Suspend() {
  // Calls don't nest: one Resume ends any number of Suspends.
  if (mSuspended) return;
  mSuspended = true;
  mDevice->Suspend();
}

void Audio::Resume() {
  if (!mSuspended) return;
  mSuspended = false;
  mDevice->Resume();
}
