#include "platform/store/store.h"

#include <gtest/gtest.h>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "support/temp_dir.h"

TEST(Store, KeepsValuesAcrossInstances) {
  TempDir dir;
  Log log;
  {
    Store s(dir / "store.json", log);
    s.SetInt("LevelProgress", 3);
    s.SetFloat("Volume", 0.25f);
    s.SetString("Name", "ä \"quoted\"");
    ASSERT_TRUE(s.Save());
  }
  Store again(dir / "store.json", log);
  EXPECT_EQ(again.GetInt("LevelProgress"), 3);
  EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 0.25f);
  EXPECT_EQ(again.GetString("Name"), "ä \"quoted\"");
  EXPECT_EQ(again.GetInt("Missing", 7), 7);
  EXPECT_EQ(again.GetInt("Name", 5), 5) << "a value of another type reads as the default";
  EXPECT_TRUE(log.Errors().empty());
}

class UnreadableStore : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreadableStore, StartsFromDefaultsAndKeepsTheBadFileAside) {
  TempDir dir;
  dir.Write("store.json", GetParam());
  Log log;
  log.SetEcho(false, false);
  Store s(dir / "store.json", log);
  EXPECT_FALSE(s.HasKey("LevelProgress"));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("store.json"), std::string::npos);
  EXPECT_NE(log.Errors()[0].find("starting from defaults"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "store.json"));
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("store.json.corrupt-", 0) == 0) {
      ++aside;
      EXPECT_EQ(ReadWholeFile(entry.path()).value(), GetParam())
          << "the bad file is kept as it was";
    }
  }
  EXPECT_EQ(aside, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableStore,
                         ::testing::Values("{\"ints\": {\"LevelProgress\": 2", "\x01\x02garbage",
                                           "[1, 2]"));

TEST(Store, AWrongTypedValueLosesOnlyThatKey) {
  TempDir dir;
  const std::string text =
      R"({"ints": {"LevelProgress": "two", "MutedState": 1}, "floats": 5, "strings": {"Name": "x"}})";
  dir.Write("store.json", text);
  Log log;
  log.SetEcho(false, false);
  Store s(dir / "store.json", log);
  EXPECT_FALSE(s.HasKey("LevelProgress"));
  EXPECT_EQ(s.GetInt("MutedState"), 1);
  EXPECT_EQ(s.GetString("Name"), "x");
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("wrong type for ints.LevelProgress, floats"), std::string::npos)
      << log.Errors()[0];
  bool keptCopy = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("store.json.corrupt-", 0) == 0)
      keptCopy = ReadWholeFile(entry.path()).value() == text;
  EXPECT_TRUE(keptCopy);
}

TEST(Store, InterruptedSaveLeavesTheOldContents) {
  TempDir dir;
  Log log;
  log.SetEcho(false, false);
  Store s(dir / "store.json", log);
  s.SetInt("LevelProgress", 1);
  ASSERT_TRUE(s.Save());
  const std::string old = ReadWholeFile(dir / "store.json").value();

  s.SetInt("LevelProgress", 2);
  for (WriteFault fault :
       {WriteFault::AfterOpen, WriteFault::HalfWritten, WriteFault::BeforeRename}) {
    EXPECT_FALSE(s.Save(fault));
    EXPECT_EQ(ReadWholeFile(dir / "store.json").value(), old);
    Store reread(dir / "store.json", log);
    EXPECT_EQ(reread.GetInt("LevelProgress"), 1);
  }
  ASSERT_TRUE(s.Save());
  Store reread(dir / "store.json", log);
  EXPECT_EQ(reread.GetInt("LevelProgress"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "store.json.tmp"))
      << "a completed save leaves no temp file";
}
