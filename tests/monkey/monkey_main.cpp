// innerline_monkey: one seeded monkey run of the whole game (monkey.h).
//   innerline_monkey --seed S [--frames N] [--script FILE] [--store FILE]
// Prints one JSON line of figures (seed, frames, events, probes, replays, wins, states, the
// summary line); --script writes the run's --input script and --store the store.json it started
// from ("{}" for none). Exit 0 when the run passed, 1 with the failure on stderr, 2 for a bad
// command line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "monkey/monkey.h"
#include "support/temp_dir.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  MonkeyOptions options;
  std::string script, store;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    char* end = nullptr;
    if (arg == "--seed" && value) {
      options.seed = std::strtoull(value, &end, 10);
    } else if (arg == "--frames" && value) {
      options.frames = static_cast<int>(std::strtol(value, &end, 10));
      if (options.frames < 1) end = nullptr;
    } else if (arg == "--script" && value) {
      script = value;
    } else if (arg == "--store" && value) {
      store = value;
    } else {
      std::fprintf(
          stderr, "usage: innerline_monkey --seed S [--frames N] [--script FILE] [--store FILE]\n");
      return 2;
    }
    if (end && *end) {
      std::fprintf(stderr, "innerline_monkey: %s %s: expected a whole number\n", arg.c_str(),
                   value);
      return 2;
    }
    ++i;
  }

  TempDir data;
  options.dataDir = data.path();
  const MonkeyReport r = RunMonkey(options);
  if (!script.empty() && !WriteText(script, r.script)) {
    std::fprintf(stderr, "innerline_monkey: cannot write %s\n", script.c_str());
    return 1;
  }
  if (!store.empty() && !WriteText(store, r.store.empty() ? "{}" : r.store)) {
    std::fprintf(stderr, "innerline_monkey: cannot write %s\n", store.c_str());
    return 1;
  }
  const nlohmann::ordered_json figures = {{"seed", options.seed},
                                          {"frames", r.frames},
                                          {"events", r.events},
                                          {"probes", r.probes},
                                          {"replays", r.replays},
                                          {"wins", r.wins},
                                          {"longestBetween", r.longestBetween},
                                          {"states", r.states},
                                          {"summary", r.summary},
                                          {"passed", r.failure.empty()}};
  std::printf("%s\n", figures.dump().c_str());
  if (!r.failure.empty()) {
    std::fprintf(stderr, "innerline_monkey: seed %llu: %s\n",
                 static_cast<unsigned long long>(options.seed), r.failure.c_str());
    return 1;
  }
  return 0;
}
