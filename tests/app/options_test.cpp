/*
 * Runs ParseOptions on made-up command lines and checks both outcomes: an Options value with the
 * fields filled in, or no value and a message that names the flag at fault. Nothing is started or
 * opened, so the file names in the arguments need not exist. The tables of cases pin down the
 * accepted number formats and ranges, and which flags may not be combined.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace {
// Puts the program name in front, as a real argv has it, so the cases list only flags. The vector
// is taken by value, which keeps the insertion out of the caller's table.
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
  // Stops the test here on failure, since the lines below dereference the optional.
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_FLOAT_EQ(o->dt, 0.02f);
  EXPECT_EQ(o->frames, 300);
  EXPECT_EQ(o->level, 2);
  EXPECT_EQ(o->events, "-");
  EXPECT_EQ(o->trace, "t.jsonl");
  EXPECT_EQ(o->dataDir, "/tmp/x");
  EXPECT_EQ(o->screenshot, "s.png");
  // Ranges in --hold include both ends, and a single number is a range of one frame: "200-230,415"
  // holds 200, 230 and 415 but not 199 or 231.
  EXPECT_FALSE(o->HoldAt(199));
  EXPECT_TRUE(o->HoldAt(200));
  EXPECT_TRUE(o->HoldAt(230));
  EXPECT_FALSE(o->HoldAt(231));
  EXPECT_TRUE(o->HoldAt(415));
  // Without the flag the seed stays empty, which is different from a given seed of 0.
  EXPECT_FALSE(o->dtJitter);
  EXPECT_EQ(o->logLevel, LogLevel::Error) << "errors only unless asked";
  for (auto [name, level] :
       {std::pair{"error", LogLevel::Error}, std::pair{"warn", LogLevel::Warning},
        std::pair{"info", LogLevel::Info}}) {
    auto parsed = Parse({"--log-level", name}, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->logLevel, level) << name;
  }
  // This is 2^64 - 1, the largest seed a uint64_t holds, so parsing must not pass through a signed
  // or narrower type.
  auto jittered = Parse({"--headless", "--dt-jitter", "18446744073709551615"}, error);
  ASSERT_TRUE(jittered) << error;
  EXPECT_EQ(jittered->dtJitter, 18446744073709551615u);
}

// Several cases sit just past a limit: 2147483648 is one more than an int holds, and 1.0001 is
// just above the longest frame time, 1 second. For --dt, exponents, hex, a leading plus and
// trailing letters are refused even where a C number parser would read them. The flags that
// exclude each other are each valid alone, so those cases test the check on the combination.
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
      {{"--dt", "0"}, "--dt takes a number of seconds above 0 and at most 1"},
      {{"--dt", "1.0001"}, "got \"1.0001\""},
      {{"--dt", "inf"}, "--dt takes a number of seconds"},
      {{"--dt", "nan"}, "--dt takes a number of seconds"},
      {{"--dt", "1e-2"}, "--dt takes a number of seconds"},
      {{"--dt", "0x10"}, "--dt takes a number of seconds"},
      {{"--dt", "+0.5"}, "--dt takes a number of seconds"},
      {{"--dt", "0.5s"}, "--dt takes a number of seconds"},
      {{"--dt", "."}, "--dt takes a number of seconds"},
      {{"--dt", "1e-50"}, "--dt takes a number of seconds"},
      {{"--scene", ""}, "--scene needs a value, got \"\""},
      {{"--events", ""}, "--events needs a value"},
      {{"--data-dir", ""}, "--data-dir needs a value"},
      {{"--frames", "2147483648"}, "--frames takes a frame count"},
      {{"--hold", "1-2147483648"}, "--hold takes frame ranges"},
      {{"--size", "640x0"}, "--size takes WIDTHxHEIGHT"},
      {{"--level", "1", "--scene", "a.json"}, "exclude each other"},
      {{"--headless", "--dt-jitter", "-1"}, "--dt-jitter takes a seed, a whole number from 0"},
      {{"--headless", "--dt-jitter", "7x"}, "--dt-jitter takes a seed"},
      {{"--dt-jitter", "7"}, "--dt-jitter runs headless only"},
      {{"--headless", "--dt-jitter", "7", "--screenshot", "a.png"}, "headless only"},
      {{"--headless", "--dt-jitter", "7", "--dt", "0.01"}, "exclude each other"},
      {{"--log-level", "debug"}, "--log-level takes error, warn or info, got \"debug\""},
      {{"--log-level", "INFO"}, "--log-level takes error, warn or info"},
      {{"--wat"}, "unknown option \"--wat\""},
      {{"--log-level", "debug"}, "--log-level takes error, warn or info, got \"debug\""},
      {{"--log-level"}, "--log-level needs a value"},
      {{"--edit", "--level", "2"}, "--edit plays the whole game: it excludes --level"},
      {{"--edit", "a.json", "--open", "#level=AQ"}, "--edit plays the whole game"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.expected;
    // The message is matched in part, so a case may name the flag, the reason or just the quoted
    // value.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// The value of --edit is optional: the next argument is taken as the file unless it is itself a
// flag. In "--edit --headless" the file therefore stays empty and --headless is still read as its
// own option.
TEST(CommandLine, EditTakesAnOptionalFileBeforeTheNextFlag) {
  const struct {
    std::vector<const char*> args;
    const char* file;
  } cases[] = {
      {{"--edit"}, ""},
      {{"--edit", "my level.json"}, "my level.json"},
      {{"--edit", "--headless"}, ""},
      {{"--headless", "--edit", "innerline.html#level=AQ"}, "innerline.html#level=AQ"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto o = Parse(c.args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->edit);
    EXPECT_EQ(o->editFile, c.file);
  }
}

// Digits may be missing on one side of the point, as in ".5" and "1.", but not on both. "1" is the
// upper limit and is itself allowed.
TEST(CommandLine, TakesFrameTimesAsPlainDecimals) {
  const std::pair<const char*, float> cases[] = {
      {"0.02", 0.02f}, {"1", 1.0f}, {".5", 0.5f}, {"1.", 1.0f}, {"0.016666668", 1.0f / 60.0f}};
  for (const auto& [text, seconds] : cases) {
    std::string error;
    auto o = Parse({"--dt", text}, error);
    ASSERT_TRUE(o) << text << ": " << error;
    // Compares within a few float steps, because 0.016666668 is a rounded decimal for 1/60.
    EXPECT_FLOAT_EQ(o->dt, seconds) << text;
    // The number alone cannot tell a given frame time from a default one, so the flag has to be
    // set with it.
    EXPECT_TRUE(o->dtGiven);
  }
}
