// innerline_synth: renders the game's music and sound effects from tools/synth/score.json to
// WAV files (16-bit stereo for the music, mono for the effects), which scripts/render-audio
// encodes to Ogg Vorbis. Everything is computed from the score and fixed seeds: the same score
// gives the same files.
//
//   innerline_synth SCORE OUTDIR   writes intro.wav, loop.wav and one WAV per effect
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
constexpr double kPi = 3.14159265358979323846;

double NoteHz(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// A stereo buffer of `frames` frames at `rate`.
struct Buffer {
  int rate = 48000;
  std::vector<float> l, r;
  Buffer(int sampleRate, size_t frames) : rate(sampleRate), l(frames), r(frames) {}
  size_t frames() const { return l.size(); }
  void Add(size_t i, float v, float pan = 0.0f) {  // pan -1 left .. 1 right
    if (i >= l.size()) return;
    l[i] += v * std::sqrt(0.5f * (1.0f - pan));
    r[i] += v * std::sqrt(0.5f * (1.0f + pan));
  }
};

// A deterministic generator for noise and scattered onsets.
struct Random {
  uint32_t s;
  explicit Random(uint32_t seed) : s(seed ? seed : 1) {}
  float Next() {  // -1 .. 1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// A state-variable low-pass filter (Chamberlin), cutoff set per sample.
struct LowPass {
  float low = 0, band = 0;
  float Run(float in, float cutoffHz, float rate, float q = 0.7f) {
    const float f =
        2.0f * std::sin(static_cast<float>(kPi) * std::min(cutoffHz, rate / 6.0f) / rate);
    low += f * band;
    const float high = in - low - band / q;
    band += f * high;
    return low;
  }
};

// A band-limited-enough sawtooth: the naive ramp with a PolyBLEP correction at the wrap.
float Saw(double phase, double dt) {
  double t = phase - std::floor(phase);
  double v = 2.0 * t - 1.0;
  if (t < dt) {
    t /= dt;
    v -= t + t - t * t - 1.0;
  } else if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    v -= t * t + t + t + 1.0;
  }
  return static_cast<float>(v);
}

// ---- Timing ---------------------------------------------------------------------------------

struct Timing {
  int rate;
  double bpm;
  double Beat() const { return 60.0 / bpm; }
  double Bar() const { return 4.0 * Beat(); }
  double Step() const { return Beat() / 4.0; }  // one 16th
  size_t Frame(double seconds) const { return static_cast<size_t>(std::llround(seconds * rate)); }
};

// ---- Instruments ----------------------------------------------------------------------------

void Kick(Buffer& b, const Timing& t, double at, float gain) {
  const size_t start = t.Frame(at), n = t.Frame(0.35);
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double s = static_cast<double>(i) / t.rate;
    const double hz = 45.0 + 110.0 * std::exp(-s / 0.03);
    phase += hz / t.rate;
    const float env =
        static_cast<float>(std::exp(-s / 0.16)) * std::min(1.0f, static_cast<float>(i) / 24.0f);
    b.Add(start + i, gain * 0.9f * env * static_cast<float>(std::sin(2.0 * kPi * phase)));
  }
}

void Noise(Buffer& b, const Timing& t, double at, float gain, double decay, float hp, float pan,
           uint32_t seed) {
  Random rnd(seed);
  LowPass lp;
  const size_t start = t.Frame(at), n = t.Frame(decay * 6.0);
  for (size_t i = 0; i < n; ++i) {
    const float x = rnd.Next();
    const float low = lp.Run(x, hp, static_cast<float>(t.rate));
    const float env = static_cast<float>(std::exp(-static_cast<double>(i) / t.rate / decay));
    b.Add(start + i, gain * env * (x - low), pan);
  }
}

// A plucked saw voice through a low-pass with its own envelope.
void Pluck(Buffer& b, const Timing& t, double at, double midi, double seconds, float gain,
           float cutoff, float pan, double detune = 0.0) {
  LowPass lp;
  const size_t start = t.Frame(at), n = t.Frame(seconds + 0.3);
  const double hz = NoteHz(midi + detune), dt = hz / t.rate;
  for (size_t i = 0; i < n; ++i) {
    const double s = static_cast<double>(i) / t.rate;
    const float env = static_cast<float>(std::exp(-s / (seconds * 0.5))) *
                      std::min(1.0f, static_cast<float>(i) / 48.0f);
    const float cut = cutoff * (0.35f + 0.65f * static_cast<float>(std::exp(-s / 0.08)));
    b.Add(
        start + i,
        gain * env * lp.Run(Saw(dt * static_cast<double>(i), dt), cut, static_cast<float>(t.rate)),
        pan);
  }
}

// A soft pad chord: two detuned saws per note, slow attack and release.
void PadChord(Buffer& b, const Timing& t, double at, const std::vector<int>& notes, double seconds,
              float gain, bool swell) {
  const size_t start = t.Frame(at), n = t.Frame(seconds + 0.6);
  const double attack = swell ? seconds * 0.8 : 0.25, release = 0.5;
  for (size_t k = 0; k < notes.size(); ++k) {
    for (int side = -1; side <= 1; side += 2) {
      LowPass lp;
      const double hz = NoteHz(notes[k] + 0.09 * side), dt = hz / t.rate;
      const double phase0 = 0.37 * static_cast<double>(k) + 0.21 * side;
      for (size_t i = 0; i < n; ++i) {
        const double s = static_cast<double>(i) / t.rate;
        double env = std::min(1.0, s / attack);
        if (s > seconds) env *= std::exp(-(s - seconds) / (release / 4.0));
        const float cut =
            900.0f + 500.0f * static_cast<float>(std::sin(2.0 * kPi * (at + s) / 8.0));
        const float v =
            lp.Run(Saw(phase0 + dt * static_cast<double>(i), dt), cut, static_cast<float>(t.rate));
        b.Add(start + i, gain * 0.16f * static_cast<float>(env) * v,
              0.6f * static_cast<float>(side));
      }
    }
  }
}

// A rising noise sweep over `seconds`, fading to silence over its last 150 ms.
void Riser(Buffer& b, const Timing& t, double at, double seconds, float gain) {
  Random rnd(99);
  LowPass lp;
  const size_t start = t.Frame(at), n = t.Frame(seconds);
  for (size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(n);
    const float cut = 300.0f + 7000.0f * static_cast<float>(u * u);
    // It fades out over its last 150 ms rather than being cut at the loop's downbeat, where
    // a cut would click across the whole band.
    const double left = (1.0 - u) * seconds / 0.15;
    const float fade = static_cast<float>(left < 1.0 ? left * left : 1.0);
    const float v = lp.Run(rnd.Next(), cut, static_cast<float>(t.rate), 2.0f);
    b.Add(start + i, gain * static_cast<float>(u * u) * fade * v,
          static_cast<float>(std::sin(u * 12.0)) * 0.4f);
  }
}

// A ping-pong echo of the buffer's content, `delay` seconds, into itself.
void PingPong(Buffer& b, const Buffer& src, double delay, float feedback, float mix) {
  const size_t d = static_cast<size_t>(std::llround(delay * src.rate));
  std::vector<float> dl(b.frames()), dr(b.frames());
  for (size_t i = d; i < b.frames(); ++i) {
    dl[i] = src.r[i - d] * mix + dr[i - d] * feedback;
    dr[i] = src.l[i - d] * mix + dl[i - d] * feedback;
  }
  for (size_t i = 0; i < b.frames(); ++i) {
    b.l[i] += dl[i];
    b.r[i] += dr[i];
  }
}

// ---- Arrangement ----------------------------------------------------------------------------

struct Song {
  Timing t;
  std::vector<std::vector<int>> chords;
  json patterns;
  const std::vector<int>& ChordOfBar(int bar) const {
    return chords[static_cast<size_t>(bar) % chords.size()];
  }
  std::string Pattern(const json& layer, const std::string& name) const {
    return layer.value("pattern", patterns.value(name, std::string(16, '.')));
  }
};

// The kick's side-chain: 1 - depth right after each beat, back to 1 over 0.2 s.
std::vector<float> Ducking(const Song& s, size_t frames, const json& layers) {
  std::vector<float> g(frames, 1.0f);
  for (const json& layer : layers) {
    if (layer["track"] != "kick") continue;
    for (int bar = layer["from"].get<int>(); bar < layer["to"].get<int>(); ++bar)
      for (int step = 0; step < 16; step += 4) {
        const size_t at = s.t.Frame(bar * s.t.Bar() + step * s.t.Step());
        for (size_t i = 0; i < s.t.Frame(0.22) && at + i < frames; ++i)
          g[at + i] = std::min(
              g[at + i], 1.0f - 0.55f * static_cast<float>(
                                            std::exp(-static_cast<double>(i) / s.t.rate / 0.07)));
      }
  }
  return g;
}

void RenderLayer(const Song& s, const json& layer, Buffer& dry, Buffer& echoed, Buffer& ducked) {
  const std::string track = layer["track"];
  const int from = layer["from"], to = layer["to"];
  const float gain = layer.value("gain", 1.0f);
  const Timing& t = s.t;
  const std::string pat = s.Pattern(layer, track);
  for (int bar = from; bar < to; ++bar) {
    const double bar0 = bar * t.Bar();
    const std::vector<int>& chord = s.ChordOfBar(bar);
    const double u = to - from > 0 ? static_cast<double>(bar - from) / (to - from) : 0.0;
    for (int step = 0; step < 16; ++step) {
      const double at = bar0 + step * t.Step();
      const bool hit = pat[static_cast<size_t>(step)] == 'x';
      if (track == "kick" && hit) Kick(dry, t, at, gain);
      if (track == "hat" && hit)
        Noise(dry, t, at, gain * 0.5f, 0.025, 7000.0f, 0.3f, 11u + static_cast<uint32_t>(step));
      if (track == "clap" && hit) Noise(echoed, t, at, gain * 0.6f, 0.06, 1200.0f, -0.1f, 5u);
      if (track == "bass" && hit)
        Pluck(ducked, t, at, chord[0] - 12, t.Step() * 1.6, gain * 0.5f, 700.0f, 0.0f);
      if (track == "arp") {
        const std::string rests = s.patterns.value("arpRest", std::string(16, 'x'));
        if (rests[static_cast<size_t>(step)] != 'x') continue;
        const int idx = s.patterns["arp"].get<std::string>()[static_cast<size_t>(step)] - '0';
        const int note = chord[static_cast<size_t>(idx % 3)] + 12 * (1 + idx / 3);
        const float f0 = layer.value("filterFrom", 1800.0f), f1 = layer.value("filterTo", 1800.0f);
        const float cut = f0 + (f1 - f0) * static_cast<float>(u + step / 16.0 / (to - from));
        Pluck(echoed, t, at, note, t.Step() * 1.2, gain * 0.28f, cut, step % 2 ? 0.35f : -0.35f);
      }
      if (track == "lead" && step % 2 == 0) {
        const std::vector<int> notes = layer["notes"];
        const int note =
            notes[static_cast<size_t>((bar * 8 + step / 2) % static_cast<int>(notes.size()))];
        if (note > 0) {
          Pluck(echoed, t, at, note, t.Step() * 3.0, gain * 0.22f, 2600.0f, 0.1f, -0.06);
          Pluck(echoed, t, at, note, t.Step() * 3.0, gain * 0.22f, 2600.0f, -0.1f, 0.06);
        }
      }
    }
    if (track == "pad")
      PadChord(ducked, t, bar0, chord, t.Bar(), gain, layer.value("swell", false) && bar == from);
  }
  if (track == "riser") Riser(dry, t, from * t.Bar(), (to - from) * t.Bar(), gain);
}

// Renders `bars` bars plus `tail` seconds: the dry layers, the echoed ones with a 3/16 ping-pong
// delay, and the side-chained ones ducked under the kick.
Buffer RenderSection(const Song& s, const json& section, double tail) {
  const size_t frames = s.t.Frame(section["bars"].get<int>() * s.t.Bar() + tail);
  Buffer dry(s.t.rate, frames), echoed(s.t.rate, frames), ducked(s.t.rate, frames);
  for (const json& layer : section["layers"]) RenderLayer(s, layer, dry, echoed, ducked);
  const std::vector<float> duck = Ducking(s, frames, section["layers"]);
  Buffer out(s.t.rate, frames);
  PingPong(out, echoed, 3.0 * s.t.Step(), 0.35f, 0.45f);
  for (size_t i = 0; i < frames; ++i) {
    out.l[i] += dry.l[i] + echoed.l[i] + ducked.l[i] * duck[i];
    out.r[i] += dry.r[i] + echoed.r[i] + ducked.r[i] * duck[i];
  }
  return out;
}

// ---- Sound effects --------------------------------------------------------------------------

// A bright tone with a falling pitch and a fast decay; clicks add a short tick of noise, and a
// lower body for weight. A click's tick is low-passed and the whole click rises over 2 ms, so a
// UI press sounds soft rather than with a hard high-frequency edge.
void Blip(Buffer& b, const json& fx, bool click, float gain) {
  const int rate = b.rate;
  const double hz0 = NoteHz(fx["note"].get<double>()), decay = fx["decay"];
  const double drop = fx.value("drop", 0.0), body = fx.value("body", 0.0);
  double phase = 0.0, phaseBody = 0.0;
  Random rnd(3);
  LowPass tick;
  for (size_t i = 0; i < b.frames(); ++i) {
    const double s = static_cast<double>(i) / rate;
    phase += hz0 * std::pow(2.0, -drop * s / 0.1 / 12.0) / rate;
    double v = std::sin(2.0 * kPi * phase) * std::exp(-s / decay);
    v += 0.3 * std::sin(4.0 * kPi * phase) * std::exp(-s / (decay * 0.5));
    if (click)
      v += 0.6 * tick.Run(rnd.Next(), 3500.0f, static_cast<float>(rate)) * std::exp(-s / 0.003);
    if (body > 0.0) {
      phaseBody += NoteHz(body) * (1.0 + std::exp(-s / 0.01)) / rate;
      v += 0.8 * std::sin(2.0 * kPi * phaseBody) * std::exp(-s / (decay * 3.0));
    }
    const double attack =
        click ? std::min(1.0, s / 0.002) : std::min(1.0, static_cast<double>(i) / 16.0);
    b.Add(i, gain * static_cast<float>(v * attack));
  }
}

// A soft thump for a landing: a low tone that settles in pitch under a muffled puff of
// noise, with a 4 ms attack, so it sits under the music and never clicks.
void Thud(Buffer& b, const json& fx, float gain) {
  const int rate = b.rate;
  const double hz = NoteHz(fx["note"].get<double>()), decay = fx["decay"];
  double phase = 0.0;
  Random rnd(17);
  LowPass lp;
  for (size_t i = 0; i < b.frames(); ++i) {
    const double s = static_cast<double>(i) / rate;
    const double attack = std::min(1.0, s / 0.004);
    phase += hz * (1.0 + 0.6 * std::exp(-s / 0.012)) / rate;
    double v = std::sin(2.0 * kPi * phase) * std::exp(-s / decay);
    v += 0.35 * lp.Run(rnd.Next(), 900.0f, static_cast<float>(rate)) * std::exp(-s / 0.02);
    b.Add(i, gain * static_cast<float>(v * attack));
  }
}

// Glassy partials scattered over the first 0.2 s, over a soft noise burst falling in pitch.
void Shatter(Buffer& b, const json& fx, float gain) {
  const int rate = b.rate;
  const Timing t{rate, 120.0};
  Random rnd(fx.value("seed", 7u));
  for (int k = 0; k < 18; ++k) {
    const double at = 0.2 * (0.5 + 0.5 * rnd.Next()) * (0.5 + 0.5 * rnd.Next());
    const double hz = 1800.0 + 2600.0 * (0.5 + 0.5 * rnd.Next());
    const double decay = 0.05 + 0.12 * (0.5 + 0.5 * rnd.Next());
    const float pan = 0.7f * rnd.Next();
    for (size_t i = t.Frame(at); i < b.frames(); ++i) {
      const double s = static_cast<double>(i) / rate - at;
      const double v =
          std::sin(2.0 * kPi * hz * s) * std::exp(-s / decay) * std::min(1.0, s / 0.002);
      b.Add(i, gain * 0.16f * static_cast<float>(v), pan);
    }
  }
  LowPass lp;
  for (size_t i = 0; i < b.frames(); ++i) {
    const double s = static_cast<double>(i) / rate;
    const float cut = 2500.0f * static_cast<float>(std::exp(-s / 0.12)) + 150.0f;
    const float v = lp.Run(rnd.Next(), cut, static_cast<float>(rate));
    b.Add(i, gain * 0.4f * v * static_cast<float>(std::exp(-s / 0.18) * std::min(1.0, s / 0.01)));
  }
}

// Bell tones (a sine with an inharmonic partial): a sparkle rises note by note; a bell rings
// its notes together and echoes on the eighth notes.
void Bells(Buffer& b, const json& fx, float gain) {
  const int rate = b.rate;
  const Timing t{rate, 120.0};
  const std::vector<double> notes = fx["notes"];
  const double step = fx.value("step", 0.0), echo = fx.value("echo", 0.0);
  const int repeats = echo > 0.0 ? 5 : 1;
  for (int rep = 0; rep < repeats; ++rep)
    for (size_t k = 0; k < notes.size(); ++k) {
      const double at = step * static_cast<double>(k) + echo * rep;
      const float level = std::pow(0.45f, static_cast<float>(rep)) * (rep % 2 ? 0.8f : 1.0f);
      const float pan =
          repeats > 1 ? (rep % 2 ? 0.5f : -0.2f)
                      : -0.6f + 1.2f * static_cast<float>(k) / static_cast<float>(notes.size());
      const double hz = NoteHz(notes[k]);
      for (size_t i = t.Frame(at); i < b.frames(); ++i) {
        const double s = static_cast<double>(i) / rate - at;
        const double v = std::sin(2.0 * kPi * hz * s) * std::exp(-s / 0.35) +
                         0.25 * std::sin(2.0 * kPi * hz * 2.76 * s) * std::exp(-s / 0.08);
        b.Add(i, gain * level * 0.5f * static_cast<float>(v * std::min(1.0, s / 0.003)), pan);
      }
    }
}

Buffer RenderEffect(int rate, const json& fx) {
  Buffer b(rate, static_cast<size_t>(std::llround(fx["seconds"].get<double>() * rate)));
  const std::string kind = fx["kind"];
  const float gain = fx.value("gain", 0.5f);
  if (kind == "blip" || kind == "click") Blip(b, fx, kind == "click", gain);
  if (kind == "shatter") Shatter(b, fx, gain);
  if (kind == "thud") Thud(b, fx, gain);
  if (kind == "sparkle" || kind == "bell") Bells(b, fx, gain);
  // The last 5 ms fade to silence, so no effect ends on a step.
  const size_t n = b.frames(), fade = static_cast<size_t>(rate / 200);
  for (size_t i = 0; i < fade && i < n; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    b.l[n - 1 - i] *= g;
    b.r[n - 1 - i] *= g;
  }
  return b;
}

// ---- Output ---------------------------------------------------------------------------------

bool WriteWav(const std::filesystem::path& file, const Buffer& b, int channels) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(b.frames() * 2 * channels);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(b.rate));
  u32(static_cast<uint32_t>(b.rate * 2 * channels));
  u16(static_cast<uint16_t>(2 * channels));
  u16(16);
  out.write("data", 4);
  u32(bytes);
  // 16 bits with triangular dither from a fixed seed.
  Random rnd(1234);
  for (size_t i = 0; i < b.frames(); ++i)
    for (int c = 0; c < channels; ++c) {
      const float v =
          channels == 1 ? 0.5f * (b.l[i] + b.r[i]) * 1.41421356f : (c ? b.r[i] : b.l[i]);
      const float d = (rnd.Next() + rnd.Next()) * 0.5f / 32768.0f;
      u16(static_cast<uint16_t>(
          static_cast<int16_t>(std::lround(std::clamp(v + d, -1.0f, 1.0f) * 32767.0f))));
    }
  return static_cast<bool>(out);
}

float Peak(const Buffer& b) {
  float p = 0.0f;
  for (size_t i = 0; i < b.frames(); ++i) p = std::max({p, std::fabs(b.l[i]), std::fabs(b.r[i])});
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: innerline_synth SCORE.json OUTDIR\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  json score;
  try {
    score = json::parse(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "innerline_synth: %s: %s\n", argv[1], e.what());
    return 1;
  }
  const std::filesystem::path outDir = argv[2];
  std::filesystem::create_directories(outDir);
  Song song{{score["rate"], score["bpm"]}, score["chords"], score["patterns"]};

  // The loop: rendered with a tail, which is then wrapped onto its start, so the end of one
  // pass rings on into the next one as it would in a continuous performance.
  const json& loopScore = score["loop"];
  Buffer loop = RenderSection(song, loopScore, loopScore.value("tailSeconds", 2.0));
  const size_t loopFrames = song.t.Frame(loopScore["bars"].get<int>() * song.t.Bar());
  for (size_t i = loopFrames; i < loop.frames(); ++i) {
    loop.l[i - loopFrames] += loop.l[i];
    loop.r[i - loopFrames] += loop.r[i];
  }
  loop.l.resize(loopFrames);
  loop.r.resize(loopFrames);

  // The intro: its bars exactly. Its last 10 ms cross over into the loop's last 10 ms, so the
  // intro ends on the very samples the loop's start continues from, as it does when it repeats.
  Buffer intro = RenderSection(song, score["intro"], 0.0);
  const size_t cross = static_cast<size_t>(song.t.rate / 100);
  for (size_t i = 0; i < cross; ++i) {
    const float w = static_cast<float>(i + 1) / static_cast<float>(cross);
    const size_t a = intro.frames() - cross + i, b = loop.frames() - cross + i;
    intro.l[a] = intro.l[a] * (1.0f - w) + loop.l[b] * w;
    intro.r[a] = intro.r[a] * (1.0f - w) + loop.r[b] * w;
  }

  // One gain for both, so the loop's level follows the intro's.
  const float gain = 0.7f / std::max(Peak(intro), Peak(loop));
  for (Buffer* b : {&intro, &loop})
    for (size_t i = 0; i < b->frames(); ++i) {
      b->l[i] *= gain;
      b->r[i] *= gain;
    }
  bool ok = WriteWav(outDir / "intro.wav", intro, 2) && WriteWav(outDir / "loop.wav", loop, 2);
  std::printf("intro.wav %zu frames, loop.wav %zu frames at %d Hz\n", intro.frames(), loop.frames(),
              song.t.rate);
  for (const auto& [name, fx] : score["sfx"].items()) {
    const Buffer b = RenderEffect(song.t.rate, fx);
    ok = ok && WriteWav(outDir / (name + ".wav"), b, 1);
    std::printf("%s.wav %zu frames, peak %.2f\n", name.c_str(), b.frames(), Peak(b));
  }
  return ok ? 0 : 1;
}
