#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

void Mixer::Apply(const MixCommand& c) {
  if (c.kind == MixCommand::Kind::Master) {
    mMasterTarget = c.gain;
    return;
  }
  if (c.voice < 0 || c.voice >= kMaxVoices) return;
  Voice& v = mVoices[static_cast<size_t>(c.voice)];
  switch (c.kind) {
    case MixCommand::Kind::Play:
      // A start that the clock has passed while the command waited begins at once, whole.
      v = Voice{c.samples,
                c.frames,
                std::max(c.start, mNow),
                c.gain,
                c.gain,
                c.rate > 0.0f ? c.rate : 1.0f,
                c.loop,
                c.samples && c.frames > 0,
                false};
      break;
    case MixCommand::Kind::Volume:
      // A voice not heard yet starts at the gain last asked for: a ramp from the gain it was
      // scheduled with would let its first block through at that gain.
      if (v.start >= mNow) v.gain = c.gain;
      v.target = c.gain;
      break;
    case MixCommand::Kind::Stop:
      if (!v.active) break;
      if (v.start >= mNow) {  // not heard yet: nothing to fade
        v.active = false;
        break;
      }
      v.target = 0.0f;
      v.stopping = true;
      break;
    case MixCommand::Kind::Master:
      break;
  }
}

void Mixer::Finish(Voice& v) {
  v.gain = v.target;
  if (v.stopping) v.active = false;
}

// Adds one voice to the block. The voice's position is its elapsed time since its start, so a
// block boundary never shifts it; the gain ramps linearly across the block and reaches its
// target on the block's last frame.
void Mixer::MixVoice(Voice& v, float* out, int frames) {
  const int64_t first = std::max<int64_t>(0, v.start - mNow);
  if (first >= frames) return;
  const float g0 = v.gain;
  const float dg = (v.target - v.gain) / static_cast<float>(frames);
  const float* s = v.samples;
  const int64_t len = v.frames;
  const int64_t e = mNow + first - v.start;  // frames elapsed since the start
  if (v.rate == 1.0f) {
    int64_t idx = v.loop ? e % len : e;
    for (int64_t i = first; i < frames; ++i, ++idx) {
      if (idx >= len) {
        if (!v.loop) {
          v.active = false;
          return;
        }
        idx = 0;
      }
      const float g = g0 + dg * static_cast<float>(i + 1);
      out[i * 2] += s[idx * 2] * g;
      out[i * 2 + 1] += s[idx * 2 + 1] * g;
    }
  } else {
    // The block's first position from the elapsed time; within the block it steps by the rate.
    const double length = static_cast<double>(len);
    double pos = static_cast<double>(e) * v.rate;
    if (v.loop) pos = std::fmod(pos, length);
    for (int64_t i = first; i < frames; ++i, pos += v.rate) {
      if (pos >= length) {
        if (!v.loop) {
          v.active = false;
          return;
        }
        pos -= length;
      }
      const int64_t k = static_cast<int64_t>(pos);
      const int64_t k1 = k + 1 < len ? k + 1 : (v.loop ? 0 : k);
      const float t = static_cast<float>(pos - static_cast<double>(k));
      const float g = g0 + dg * static_cast<float>(i + 1);
      out[i * 2] += (s[k * 2] + (s[k1 * 2] - s[k * 2]) * t) * g;
      out[i * 2 + 1] += (s[k * 2 + 1] + (s[k1 * 2 + 1] - s[k * 2 + 1]) * t) * g;
    }
  }
  Finish(v);
}

void Mixer::Render(float* out, int frames) {
  MixCommand c;
  while (mCommands.Pop(c)) Apply(c);
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  for (Voice& v : mVoices)
    if (v.active) MixVoice(v, out, frames);
  // The master volume ramps across the block too, so muting never clicks.
  const float m0 = mMaster;
  const float dm = (mMasterTarget - mMaster) / static_cast<float>(frames);
  for (int i = 0; i < frames; ++i) {
    const float m = m0 + dm * static_cast<float>(i + 1);
    out[i * 2] = std::clamp(out[i * 2] * m, -1.0f, 1.0f);
    out[i * 2 + 1] = std::clamp(out[i * 2 + 1] * m, -1.0f, 1.0f);
  }
  mMaster = mMasterTarget;
  mNow += frames;
  mRendered.store(mNow, std::memory_order_release);
}

void Mixer::Skip(int64_t frames) {
  MixCommand c;
  while (mCommands.Pop(c)) Apply(c);
  const int64_t end = mNow + frames;
  for (Voice& v : mVoices) {
    if (!v.active || v.start >= end) continue;
    Finish(v);
    const double played = static_cast<double>(end - v.start) * v.rate;
    if (!v.loop && played >= static_cast<double>(v.frames)) v.active = false;
  }
  mMaster = mMasterTarget;
  mNow = end;
  mRendered.store(mNow, std::memory_order_release);
}
