/*
 * Checks levels kept by name in a Store whose file lies in a temporary folder. Saves, removals and
 * imports go through MyLevels into that store, and a second Store opened on the same file shows
 * what reached the disk. Refused saves are tried with one good level present, so its entry, the
 * list and the file's bytes can be compared with what they were.
 */
#include "session/my_levels.h"

#include <gtest/gtest.h>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "session/level_link.h"
#include "support/temp_dir.h"

namespace {
// Its own name is Spiral, yet the tests also save it as Ladder and Kept: an entry goes by the name
// given to Save, not by the one inside the text.
const std::string kLevel = R"({"name": "Spiral", "objects": [{"name": "Level"}]})";

// Members are built in this order and destroyed in reverse. The store is given the log and the
// levels are given the store, so each has to stand after what it uses.
struct MyLevelsFixture : ::testing::Test {
  TempDir dir;
  Log log;
  Store store{dir / "store.json", log};
  MyLevels levels{store};

  // What a game started later finds in the file.
  std::vector<std::string> NamesOnDisk() {
    Log otherLog;
    Store again(dir / "store.json", otherLog);
    return MyLevels(again).Names();
  }
};

TEST_F(MyLevelsFixture, SavedLevelsAreListedInOrderAndSurviveARestart) {
  std::string error;
  ASSERT_TRUE(levels.Save({"Spiral", kLevel, "90,150"}, error)) << error;
  ASSERT_TRUE(levels.Save({"Ladder", kLevel, ""}, error)) << error;
  // Saving again replaces the level and keeps its place.
  ASSERT_TRUE(levels.Save({"Spiral", R"({"name":"Spiral 2","objects":[]})", ""}, error)) << error;
  EXPECT_EQ(levels.Names(), (std::vector<std::string>{"Spiral", "Ladder"}));
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Spiral", "Ladder"}));
  const std::optional<MyLevel> spiral = levels.Find("Spiral");
  ASSERT_TRUE(spiral);
  EXPECT_EQ(spiral->level, R"({"name":"Spiral 2","objects":[]})");
  EXPECT_EQ(spiral->schedule, "");
  EXPECT_EQ(levels.Find("Ladder")->schedule, "");
  EXPECT_FALSE(levels.Find("Nothing"));
  ASSERT_TRUE(levels.Remove("Spiral", error)) << error;
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ladder"}));
  EXPECT_FALSE(levels.Remove("Spiral", error));
  EXPECT_EQ(error, "My levels has no level \"Spiral\"");
}

TEST_F(MyLevelsFixture, ExportThenImportGivesTheSameLevel) {
  std::string error;
  const std::string shipped =
      ReadWholeFile(std::filesystem::path(INNERLINE_ASSETS_DIR) / "levels/level01.json").value();
  const std::optional<std::string> first = levels.Import(shipped, "", error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(*first, "Level 1");  // the file's own name
  // The exported file is the shipped file byte for byte.
  EXPECT_EQ(levels.Export("Level 1").value_or(""), shipped);
  // Imported again, it is kept under a name of its own.
  const std::optional<std::string> second = levels.Import(*levels.Export("Level 1"), "", error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(*second, "Level 1 (2)");
  EXPECT_EQ(levels.Find("Level 1 (2)")->level, levels.Find("Level 1")->level);
}

TEST_F(MyLevelsFixture, RefusedSavesNameTheLevelAndLoseNothing) {
  std::string error;
  ASSERT_TRUE(levels.Save({"Kept", kLevel, "90"}, error)) << error;
  const std::string before = ReadWholeFile(dir / "store.json").value();
  // A level whose text alone passes what the store may hold.
  std::string huge = R"({"name":"Huge","objects":[)";
  // 40000 pieces of 21 bytes with their commas make 880,027 bytes of raw text. The refusal
  // therefore also counts on what storing the text adds, and a smaller count could fit.
  for (int i = 0; i < 40000; ++i) huge += std::string(i ? "," : "") + R"({"name":"Wall piece"})";
  huge += "]}";
  // Shares the fixture's store, but its check refuses every text. Its row shows a well-formed
  // level turned away by the check alone, with the older Kept left in place.
  MyLevels checked(store, [](const std::string&) { return std::string("objects[0]: no goal"); });
  struct Refusal {
    const char* why;
    MyLevels* into;
    MyLevel level;
    std::string error;
  };
  // A name of 65 characters is one over the limit. The byte 0xff occurs nowhere in UTF-8, and that
  // message does not quote the name. The cut JSON has nine characters with its last space, so the
  // input ends at column 10.
  const Refusal kRefusals[] = {
      {"no name", &levels, {"", kLevel, ""}, "a level cannot be saved without a name"},
      {"name too long",
       &levels,
       {std::string(65, 'x'), kLevel, ""},
       "\"" + std::string(65, 'x') + "\" cannot be saved: its name is longer than 64 characters"},
      {"name not UTF-8",
       &levels,
       {"Spiral \xff", kLevel, ""},
       "a level cannot be saved under a name that is not UTF-8 text"},
      {"not JSON",
       &levels,
       {"Broken", "{\"name\": ", ""},
       "\"Broken\" cannot be saved: line 1, column 10: invalid JSON (syntax error while parsing "
       "value - unexpected end of input; expected '[', '{', or a literal)"},
      {"the loader refuses it",
       &checked,
       {"Kept", kLevel, ""},
       "\"Kept\" cannot be saved: objects[0]: no goal"},
      {"past the store's limit", &levels, {"Huge", huge, ""}, ""},
  };
  for (const Refusal& r : kRefusals) {
    EXPECT_FALSE(r.into->Save(r.level, error)) << r.why;
    // An empty error marks the row whose message contains a size; only the text around that number
    // is compared.
    if (!r.error.empty()) {
      EXPECT_EQ(error, r.error) << r.why;
    } else {
      EXPECT_NE(error.find("\"Huge\" cannot be saved: the store would grow to "), std::string::npos)
          << error;
      EXPECT_NE(error.find("past its limit of 1048576"), std::string::npos) << error;
    }
    EXPECT_EQ(ReadWholeFile(dir / "store.json").value(), before) << r.why;
    EXPECT_EQ(levels.Names(), std::vector<std::string>{"Kept"}) << r.why;
    EXPECT_EQ(levels.Find("Kept")->schedule, "90") << r.why;
  }
  // Within its limit the store still saves and loads whole.
  EXPECT_LE(store.Text().size(), Store::kMaxBytes);
}
}  // namespace
