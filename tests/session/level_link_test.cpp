/*
 * Sends level text and a frame schedule through the link code and back, then feeds the decoder
 * broken links. A link is canonical text packed with zlib behind one version byte and written as
 * base64url; DecodeLevelLink undoes this, and LevelFileText lays the compact text out as a file
 * again. RawLink does the same wrapping by hand, so a bad payload or version reaches the decoder
 * without passing the encoder.
 */
#include "session/level_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/compression.h"
#include "platform/core/files.h"

namespace {
const std::filesystem::path kLevels = std::filesystem::path(INNERLINE_ASSETS_DIR) / "levels";

// EXPECT is used because a gtest ASSERT can only leave a function that returns void. On failure
// the test is marked failed and goes on with the fallback text.
std::string Canonical(const std::string& text) {
  std::string error;
  std::optional<std::string> c = CanonicalLevelText(text, error);
  EXPECT_TRUE(c) << error;
  return c.value_or("");
}

// A link of raw payload bytes behind a version byte, to build links the game would not write.
std::string RawLink(int version, const std::string& payload) {
  return Base64UrlEncode(std::string(1, static_cast<char>(version)) + ZlibCompress(payload));
}

TEST(LevelLink, EveryShippedLevelComesBackByteForByte) {
  int levels = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kLevels)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json" || name == "replays.json") continue;
    ++levels;
    const std::string file = ReadWholeFile(entry.path()).value_or("");
    const std::string link = LevelLinkAddress({Canonical(file), "96,171-173,238"});
    std::string error;
    std::optional<SharedLevel> back = DecodeLevelLink(link, error);
    ASSERT_TRUE(back) << name << ": " << error;
    // Whatever layout Canonical dropped has to be rebuilt by LevelFileText, so a shipped file
    // saved in another layout fails here.
    EXPECT_EQ(LevelFileText(back->level), file) << name;
    EXPECT_EQ(back->schedule, "96,171-173,238") << name;
    // A shipped level is far inside the limit a link may reach.
    EXPECT_LT(link.size(), 1500u) << name;
  }
  // A folder without levels would pass the loop without one check.
  EXPECT_GT(levels, 0) << "no levels under " << kLevels;
}

TEST(LevelLink, ATwentyWallLevelFitsInAShortLink) {
  // Twenty different walls (straights, arcs, loops, bouncing walls) with obstacles and a goal.
  const std::string file =
      ReadWholeFile(std::filesystem::path(INNERLINE_ASSETS_DIR) / "../tests/data/links/twenty_walls.json")
          .value_or("");
  const std::string link = LevelLinkAddress({Canonical(file), ""});
  EXPECT_LT(link.size(), 1500u);
  std::string error;
  ASSERT_TRUE(DecodeLevelLink(link, error)) << error;
  EXPECT_EQ(LevelFileText(DecodeLevelLink(link, error)->level), file);
}

TEST(LevelLink, ReadsAWholeAddressAFragmentOrTheDataAlone) {
  const SharedLevel level{Canonical(R"({"name": "L", "objects": []})"), ""};
  const std::string data = EncodeLevelLink(level);
  // The forms differ only in what stands before the data; the decoder has to find the same payload
  // behind each prefix or with none.
  for (const std::string& link : {"https://example.org/play/innerline.html#level=" + data,
                                  "#level=" + data, "level=" + data, data}) {
    std::string error;
    std::optional<SharedLevel> back = DecodeLevelLink(link, error);
    ASSERT_TRUE(back) << link << ": " << error;
    EXPECT_EQ(back->level, R"({"name":"L","objects":[]})");
    EXPECT_EQ(back->schedule, "");
  }
}

TEST(LevelLink, RefusesHostileLinksWithTheirReason) {
  const std::string good = EncodeLevelLink({Canonical(R"({"name":"L","objects":[]})"), "90"});
  // Deep nesting and huge numbers are the loader's JSON limits.
  std::string deep =
      R"({"name":"L","objects":)" + std::string(200, '[') + std::string(200, ']') + "}";
  struct Bad {
    const char* name;
    std::string link;
    const char* error;
  };
  // The 8 MiB of spaces shrink far below the 65536 characters a link may have, so only the
  // unpacking limit can stop them. Positions count from 1 after the prefix: in AbC$efgh the $ is
  // character 4. In the nested row the first [ is column 23 and, inside the object, depth 2, so
  // depth 129 falls on column 23 + 127 = 150. In the schedule rows a newline parts level and
  // schedule.
  const Bad kBad[] = {
      {"empty", "#level=", "the level link is empty"},
      {"cut short", good.substr(0, good.size() - 6), "the level link is cut short"},
      {"only the version", Base64UrlEncode("\x01"), "the level link is cut short"},
      {"too long", std::string(kMaxLevelLinkChars + 1, 'A'),
       "the level link is too long: 65537 characters (at most 65536)"},
      {"not base64url", "#level=AbC$efgh",
       "the level link has a character that is not base64url at 4 ('$')"},
      {"newer version", RawLink(2, R"({"name":"L","objects":[]})"),
       "the level link is version 2; this game reads version 1"},
      {"not compressed", Base64UrlEncode("\x01{\"name\":\"L\",\"objects\":[]}"),
       "the level link is not zlib data"},
      {"a decompression bomb", RawLink(1, std::string(8 << 20, ' ')),
       "the level link unpacks to more than 1048576 bytes"},
      {"not JSON", RawLink(1, "{\"name\": L}"),
       "the level link's level: line 1, column 10: invalid JSON (syntax error while parsing "
       "value - invalid literal; last read: '\"name\": L')"},
      {"number beyond double", RawLink(1, R"({"name":"L","objects":[1e400]})"),
       "the level link's level: line 1, column 24: number 1e400 is out of range"},
      {"nested too deep", RawLink(1, deep),
       "the level link's level: line 1, column 150: arrays and objects nested more than 128 "
       "deep"},
      {"schedule not ranges", RawLink(1, "{}\n96;rm"),
       "the level link's schedule is not frame ranges such as 96,171-173"},
      {"schedule too long", RawLink(1, "{}\n" + std::string(kMaxLevelLinkScheduleChars + 1, '1')),
       "the level link's schedule is too long: 16385 characters (at most 16384)"},
  };
  for (const Bad& b : kBad) {
    std::string error;
    EXPECT_FALSE(DecodeLevelLink(b.link, error)) << b.name;
    EXPECT_EQ(error, b.error) << b.name;
  }
}

TEST(LevelLink, CanonicalTextKeepsKeyOrderAndNumbersAsWritten) {
  // Reading the numbers as doubles and printing them again could turn 2.0 into 2, and an object
  // with sorted keys would put "a" before "b".
  EXPECT_EQ(Canonical("{\n \"name\": \"L\",\n \"b\": [2.0, 0, -1.5],\n \"a\": 1e-05\n}\n"),
            R"({"name":"L","b":[2.0,0,-1.5],"a":1e-05})");
}
}  // namespace
