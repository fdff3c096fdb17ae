// The mixer's cost: 16 voices rendered at 48 kHz in 512-frame blocks, as the sound card's
// callback asks for them. The budget is 1 % of one core: one second of audio (48000 frames)
// in at most 10 ms, so a block of 512 frames in at most 107 us. The counter "core_share" is
// the fraction of real time the mixing takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

// Voices of 2-second clips: looping and one-shot, plain and pitched, with volume ramps.
void MixVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const bool pitched = state.range(1) != 0;
  std::vector<float> clip(2 * kRate * 2);
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = 0.1f * std::sin(static_cast<float>(i) * 0.01f);
  Mixer mixer(kRate);
  for (int v = 0; v < voices; ++v) {
    MixCommand c;
    c.voice = v;
    c.samples = clip.data();
    c.frames = 2 * kRate;
    c.start = v * 37;
    c.loop = true;
    c.gain = 0.5f;
    c.rate = pitched && v % 2 ? 1.0f + 0.01f * static_cast<float>(v) : 1.0f;
    mixer.Push(c);
  }
  std::vector<float> out(kBlock * 2);
  int block = 0;
  for (auto _ : state) {
    // A volume change on one voice every block, as the music's fades do.
    MixCommand volume;
    volume.kind = MixCommand::Kind::Volume;
    volume.voice = block++ % voices;
    volume.gain = 0.25f + 0.25f * static_cast<float>(block % 2);
    mixer.Push(volume);
    mixer.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  // Seconds of mixing per second of audio, from the measured time per block.
  state.counters["core_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixVoices)->Args({16, 0})->Args({16, 1})->Args({32, 1});

}  // namespace
