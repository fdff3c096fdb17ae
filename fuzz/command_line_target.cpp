// Command lines: the input's bytes split into arguments at NUL and newline bytes, after the
// program's name. A line the parser refuses says why; one it accepts holds usable values.
#include <cmath>
#include <string>
#include <vector>

#include "app/options.h"
#include "fuzz_targets.h"

int FuzzCommandLine(const uint8_t* data, size_t size) {
  std::vector<std::string> args = {"innerline"};
  std::string arg;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0' || c == '\n') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += c;
    }
  }
  if (size) args.push_back(arg);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  std::string error;
  const auto options = ParseOptions(static_cast<int>(args.size()), argv.data(), error);
  if (!options) {
    if (error.empty()) FuzzFailure("command line", "a refused command line has no reason");
    return 0;
  }
  if (!(options->dt > 0.0f && options->dt <= 1.0f))
    FuzzFailure("command line", "a frame time outside (0, 1] s was accepted");
  if (options->level && *options->level < 1) FuzzFailure("command line", "a level below 1");
  if (options->frames && *options->frames < 0)
    FuzzFailure("command line", "a negative frame count");
  for (const auto& [first, last] : options->hold) {
    if (first < 0 || last < first) FuzzFailure("command line", "a hold range out of order");
    if (!options->HoldAt(first) || !options->HoldAt(last))
      FuzzFailure("command line", "a held range's ends are not held");
  }
  return 0;
}
