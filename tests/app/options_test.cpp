#include "app/options.h"

#include <gtest/gtest.h>

namespace {
std::optional<Options> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "innerline");
  return ParseOptions(static_cast<int>(args.size()), args.data(), error);
}
}  // namespace

TEST(CommandLine, ReadsEveryFlag) {
  std::string error;
  auto o = Parse(
      {"--headless", "--dt", "0.02", "--frames", "300", "--level", "2", "--hold", "200-230,415",
       "--events", "-", "--trace", "t.jsonl", "--data-dir", "/tmp/x", "--screenshot", "s.png"},
      error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_FLOAT_EQ(o->dt, 0.02f);
  EXPECT_EQ(o->frames, 300);
  EXPECT_EQ(o->level, 2);
  EXPECT_EQ(o->events, "-");
  EXPECT_EQ(o->trace, "t.jsonl");
  EXPECT_EQ(o->dataDir, "/tmp/x");
  EXPECT_EQ(o->screenshot, "s.png");
  EXPECT_FALSE(o->HoldAt(199));
  EXPECT_TRUE(o->HoldAt(200));
  EXPECT_TRUE(o->HoldAt(230));
  EXPECT_FALSE(o->HoldAt(231));
  EXPECT_TRUE(o->HoldAt(415));
}

TEST(CommandLine, RejectsBadValuesWithAReason) {
  const struct {
    std::vector<const char*> args;
    const char* expected;
  } cases[] = {
      {{"--frames", "lots"}, "--frames takes a frame count"},
      {{"--level", "0"}, "--level takes a level number from 1"},
      {{"--hold", "30-20"}, "--hold takes frame ranges"},
      {{"--hold", "1,,2"}, "--hold takes frame ranges"},
      {{"--dt"}, "--dt needs a value"},
      {{"--dt", "-1"}, "--dt takes a number of seconds"},
      {{"--level", "1", "--scene", "a.json"}, "exclude each other"},
      {{"--wat"}, "unknown option \"--wat\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.expected;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}
