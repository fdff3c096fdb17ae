// The software mixer of the desktop and offline outputs: a fixed set of voices, each a clip
// with a start on the sample clock, a loop flag, a volume and a playback rate, summed into
// interleaved stereo float blocks.
//
// Hand-over between the threads: the game's thread never touches a voice. It pushes commands
// into a single-producer single-consumer ring (fixed capacity, atomics only), and the audio
// thread applies every waiting command at the start of each block. Clip samples are read in
// place; the engine's audio keeps every clip alive until the output is closed. The audio thread
// publishes the count of frames it has rendered in an atomic, which is the audio clock. So the
// audio callback neither allocates nor takes a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct MixCommand {
  enum class Kind : uint8_t { Play, Volume, Stop, Master };
  Kind kind = Kind::Play;
  int voice = 0;                   // slot, 0 .. Mixer::kMaxVoices - 1
  const float* samples = nullptr;  // Play: interleaved stereo, owned by the clip
  int64_t frames = 0;              // Play: samples per channel
  int64_t start = 0;               // Play: first frame on the sample clock (earlier: at once)
  bool loop = false;               // Play
  float gain = 1.0f;               // Play, Volume, Master
  float rate = 1.0f;               // Play: playback speed (1: as recorded)
};

/// A lock-free queue between one producer thread and one consumer thread.
template <class T, int N>
class SpscRing {
  static_assert((N & (N - 1)) == 0, "the capacity is a power of two");

 public:
  /// Producer only. False when full: nothing is queued.
  bool Push(const T& value) {
    const uint32_t head = mHead.load(std::memory_order_relaxed);
    if (head - mTail.load(std::memory_order_acquire) == N) return false;
    mItems[head & (N - 1)] = value;
    mHead.store(head + 1, std::memory_order_release);
    return true;
  }
  /// Consumer only. False when empty.
  bool Pop(T& out) {
    const uint32_t tail = mTail.load(std::memory_order_relaxed);
    if (tail == mHead.load(std::memory_order_acquire)) return false;
    out = mItems[tail & (N - 1)];
    mTail.store(tail + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<T, N> mItems{};
  std::atomic<uint32_t> mHead{0};
  std::atomic<uint32_t> mTail{0};
};

class Mixer {
 public:
  static constexpr int kMaxVoices = 32;
  static constexpr int kQueueSize = 1024;

  explicit Mixer(int sampleRate) : mSampleRate(sampleRate) {}
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int sampleRate() const { return mSampleRate; }

  // ---- Game thread ----
  /// Queues a command for the next block. False when the queue is full (the audio thread has
  /// stopped taking commands): the command is dropped.
  bool Push(const MixCommand& command) { return mCommands.Push(command); }
  /// Frames rendered (or skipped) so far: the sample clock. Safe from any thread.
  int64_t renderedFrames() const { return mRendered.load(std::memory_order_acquire); }

  // ---- Audio thread (or the game thread of an offline output) ----
  /// Applies the queued commands, then writes `frames` stereo frames (2 * frames floats).
  void Render(float* out, int frames);
  /// Applies the queued commands and moves the clock on by `frames` without computing samples;
  /// every voice is where it would be after rendering them.
  void Skip(int64_t frames);

 private:
  struct Voice {
    const float* samples = nullptr;
    int64_t frames = 0;
    int64_t start = 0;
    float gain = 0.0f;    // applied at the start of the next block
    float target = 0.0f;  // reached by the end of the next block
    float rate = 1.0f;
    bool loop = false;
    bool active = false;
    bool stopping = false;  // fades out over one block, then ends
  };

  void Apply(const MixCommand& c);
  void MixVoice(Voice& v, float* out, int frames);
  void Finish(Voice& v);

  int mSampleRate;
  int64_t mNow = 0;  // audio thread's clock, published through mRendered
  float mMaster = 1.0f;
  float mMasterTarget = 1.0f;
  std::array<Voice, kMaxVoices> mVoices{};
  SpscRing<MixCommand, kQueueSize> mCommands;
  std::atomic<int64_t> mRendered{0};
};
