/*
 * Turns play, volume and stop calls into mixer commands, and keeps a slot table on the game's side
 * that predicts when each voice ends. IsPlaying is answered from that table and the count of
 * rendered frames, so the mixer's own voices are never read. The offline output drives the same
 * mixer from frame time, either rendering blocks into a WAV file or skipping ahead.
 */
#include "platform/audio/mixer_device.h"

#include <cmath>
#include <limits>

#include "platform/core/log.h"

namespace {
// Slot 3 with generation 2 gives 3 + 512 = 515, which SlotOf splits back into the same two
// numbers.
constexpr int kSlotBits = 8;  // a voice id is slot + generation << kSlotBits
}

// Returns -1 only when every slot holds a looping voice. A voice that gives way needs no Stop
// command, since the new Play overwrites it in the mixer.
int MixerDevice::FreeSlot(int64_t now) {
  // A slot is free when unused or when its clip has ended; failing that, the oldest one-shot
  // voice gives way.
  int oldest = -1;
  for (int i = 0; i < Mixer::kMaxVoices; ++i) {
    const Slot& s = mSlots[static_cast<size_t>(i)];
    if (!s.used || (!s.loop && s.end <= now)) return i;
    if (!s.loop && (oldest < 0 || s.start < mSlots[static_cast<size_t>(oldest)].start)) oldest = i;
  }
  return oldest;
}

// The generation must match, so an id kept after its slot was reused cannot stop or change the
// newer voice.
int MixerDevice::SlotOf(VoiceId voice) const {
  if (voice < 0) return -1;
  const int slot = voice & ((1 << kSlotBits) - 1);
  if (slot >= Mixer::kMaxVoices) return -1;
  const Slot& s = mSlots[static_cast<size_t>(slot)];
  return s.used && s.generation == static_cast<uint32_t>(voice >> kSlotBits) ? slot : -1;
}

void MixerDevice::Send(const MixCommand& c) {
  if (mMixer.Push(c) || mReportedFull) return;
  mReportedFull = true;
  mLog.Error("AUDIO: the mixer's command queue is full (is its output stalled?); commands dropped");
}

VoiceId MixerDevice::Play(const AudioClip& clip, double when, bool loop, float volume, float rate) {
  const int64_t now = mMixer.renderedFrames();
  const int slot = FreeSlot(now);
  if (slot < 0) return kNoVoice;
  const int64_t start =
      when < 0.0 ? now : std::max<int64_t>(now, std::llround(when * mMixer.sampleRate()));
  Slot& s = mSlots[static_cast<size_t>(slot)];
  // 23 bits of generation above 8 bits of slot fit a non-negative int, so an id never equals
  // kNoVoice.
  s.generation = (s.generation + 1) & 0x7FFFFF;
  s.used = true;
  s.loop = loop;
  s.start = start;
  const float r = rate > 0.0f ? rate : 1.0f;
  // Rounded up to cover the last partial step: 1000 frames at rate 1.5 end 667 frames after the
  // start.
  s.end = loop ? std::numeric_limits<int64_t>::max()
               : start + static_cast<int64_t>(std::ceil(static_cast<double>(clip.samples()) / r));
  MixCommand c;
  c.kind = MixCommand::Kind::Play;
  c.voice = slot;
  c.samples = clip.data();
  c.frames = clip.samples();
  c.start = start;
  c.loop = loop;
  c.gain = volume;
  c.rate = r;
  Send(c);
  return slot | static_cast<int>(s.generation << kSlotBits);
}

void MixerDevice::SetVolume(VoiceId voice, float volume) {
  const int slot = SlotOf(voice);
  if (slot < 0) return;
  MixCommand c;
  c.kind = MixCommand::Kind::Volume;
  c.voice = slot;
  c.gain = volume;
  Send(c);
}

void MixerDevice::Stop(VoiceId voice) {
  const int slot = SlotOf(voice);
  if (slot < 0) return;
  // The slot is free at once, so IsPlaying turns false before the mixer's one-block fade has run.
  mSlots[static_cast<size_t>(slot)].used = false;
  MixCommand c;
  c.kind = MixCommand::Kind::Stop;
  c.voice = slot;
  Send(c);
}

bool MixerDevice::IsPlaying(VoiceId voice) const {
  const int slot = SlotOf(voice);
  return slot >= 0 && (mSlots[static_cast<size_t>(slot)].loop ||
                       mSlots[static_cast<size_t>(slot)].end > mMixer.renderedFrames());
}

void MixerDevice::SetMasterVolume(float volume) {
  MixCommand c;
  c.kind = MixCommand::Kind::Master;
  c.gain = volume;
  Send(c);
}

// ---- OfflineAudioDevice ---------------------------------------------------------------------

void OfflineAudioDevice::Advance(double seconds) {
  if (mSuspended || !(seconds > 0.0)) return;
  // Frames due come from the total time, so fractions are not lost: steps of 1/144 s at 48000 Hz
  // give 333, 333, then 334 frames.
  mTime += seconds;
  // Whole frames of the clock so far; the remainder waits for the next frame.
  const int64_t target = static_cast<int64_t>(std::floor(mTime * sampleRate() + 1e-6));
  int64_t todo = target - mixer().renderedFrames();
  if (!mOut) {
    mixer().Skip(todo);
    return;
  }
  constexpr int kBlock = 4096;
  mBlock.resize(kBlock * 2);
  while (todo > 0) {
    const int n = static_cast<int>(std::min<int64_t>(todo, kBlock));
    mixer().Render(mBlock.data(), n);
    mOut->Append(mBlock.data(), n);
    todo -= n;
  }
}

std::string OfflineAudioDevice::Describe() const {
  return std::string("offline audio, ") + std::to_string(sampleRate()) + " Hz, " +
         (mOut ? "written to a WAV file" : "silent");
}
