// Replays the inputs the fuzz targets once failed on (tests/fuzz/TARGET/) and the targets' own
// seeds (fuzz/corpus/TARGET/) through the fuzz entry points. An entry point aborts on a broken
// promise, and a crash or sanitizer report stops the test program, so each input's test fails
// the way the fuzzer did. Keep a new crash's input in tests/fuzz/TARGET/ under a name that says
// what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

constexpr Target kTargets[] = {{"scene", FuzzSceneFile},          {"asset_file", FuzzAssetFile},
                               {"store", FuzzStoreFile},          {"command_line", FuzzCommandLine},
                               {"input_script", FuzzInputScript}, {"level_link", FuzzLevelLink}};

struct SavedInput {
  Target target;
  std::filesystem::path file;
  std::string label;  // test name: folder, target and file
};

std::vector<SavedInput> SavedInputs() {
  std::vector<SavedInput> inputs;
  for (const auto& [folder, root] :
       {std::pair<const char*, const char*>{"saved", INNERLINE_FUZZ_SAVED},
        {"seed", INNERLINE_FUZZ_SEEDS}}) {
    for (const Target& target : kTargets) {
      const std::filesystem::path dir = std::filesystem::path(root) / target.name;
      if (!std::filesystem::is_directory(dir)) continue;
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        std::string label =
            std::string(folder) + "_" + target.name + "_" + file.filename().string();
        std::replace_if(
            label.begin(), label.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        inputs.push_back({target, file, label});
      }
    }
  }
  return inputs;
}

void PrintTo(const SavedInput& input, std::ostream* os) {
  *os << input.file;
}

class FuzzInput : public ::testing::TestWithParam<SavedInput> {};

TEST_P(FuzzInput, RunsWithoutACrashOrABrokenPromise) {
  std::ifstream in(GetParam().file, std::ios::binary);
  ASSERT_TRUE(in) << GetParam().file;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(GetParam().target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Replay, FuzzInput, ::testing::ValuesIn(SavedInputs()),
                         [](const auto& test) { return test.param.label; });

}  // namespace
