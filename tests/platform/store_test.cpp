/*
 * Writes store files of many kinds to a temporary folder, opens a Store on them and checks what
 * can be read, what is logged and what is left on disk. Loading happens in the constructor, and
 * values set later reach the disk only through Save, so a second Store on the same path shows what
 * a next launch would see. An unusable file is kept under a name starting with
 * "store.json.corrupt-". Saves go through a temporary file renamed over the old one, which is why
 * many tests also count the folder's entries.
 */
#include "platform/store/store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "support/param_name.h"
#include "support/temp_dir.h"

TEST(Store, KeepsValuesAcrossInstances) {
  TempDir dir;
  Log log;
  {
    // The block ends this instance before the next one opens, so the values below can come only
    // from the file. The name has a non-ASCII letter and quotes, to check encoding and escaping.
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

// The parameter is the whole text of the file.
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
  // The bad file must have been moved away, not copied, so the original name is free again.
  EXPECT_FALSE(std::filesystem::exists(dir / "store.json"));
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // rfind with position 0 matches only at the start of the name, so this tests for a prefix;
    // what follows it is left open.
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

// Here the JSON itself is valid, so the loss is per key. A section that is not an object, such as
// "floats": 5, is reported by the section name alone, as it has no keys to name.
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
  // If no such entry is found this stays false, so the check fails for a missing copy as well as
  // for a changed one.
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
    // Each fault stops the save at a different point before the rename, so the old bytes must
    // still be in place whichever point it was.
    EXPECT_FALSE(s.Save(fault));
    EXPECT_EQ(ReadWholeFile(dir / "store.json").value(), old);
    // Opening the store again must also cope with the fresh temporary files that the stopped saves
    // left beside it.
    Store reread(dir / "store.json", log);
    EXPECT_EQ(reread.GetInt("LevelProgress"), 1);
  }
  // A default-built directory iterator is the end, so the distance is the number of entries in the
  // folder.
  const auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(dir.path()),
                         std::filesystem::directory_iterator());
  };
  const auto before = entries();  // the store and what the interrupted saves left
  // This save replaces store.json by a rename, so the number of entries must not change.
  ASSERT_TRUE(s.Save());
  Store reread(dir / "store.json", log);
  EXPECT_EQ(reread.GetInt("LevelProgress"), 2);
  EXPECT_EQ(entries(), before) << "a completed save leaves no temp file";
}

namespace {

// What happens to a store that is unusable, in part or whole: nothing, moved aside, copied
// aside, or (a file over the cap) moved aside with what could be kept saved in its place.
enum class Aside { None, Moved, Copied, Rewritten };

// One kind of bad file and what loading it must do. The test checks the kept keys three times at
// most: after the load, in a rewritten file, and after a later save.
struct HostileStore {
  const char* name;
  std::function<void(const TempDir&)> make;  // puts something at dir/store.json
  // Compared as a part of the logged error, so a case may give just the words that matter to it.
  const char* message;                       // in the one logged error; empty: no error
  std::vector<std::string> kept, lost;       // keys that keep their value, keys that do not
  Aside aside;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const HostileStore& c, std::ostream* os) {
  *os << c.name;
}

// The lambda holds its own copy of the text, since it runs long after the parameter is gone.
std::function<void(const TempDir&)> Text(std::string text) {
  return [text](const TempDir& dir) { dir.Write("store.json", text); };
}

// Selects by name alone, so folders, links and pipes that were moved aside are found like plain
// files.
std::vector<std::filesystem::path> AsideEntries(const TempDir& dir) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("store.json.corrupt-", 0) == 0)
      found.push_back(entry.path());
  return found;
}

// The table is built on the first call and returned by reference after that. Rows differ in how
// much survives: broken JSON within the cap loses everything and is moved, a bad value within
// valid JSON costs only its key and the file is copied, and a file over the cap is rewritten with
// what could be read, or just moved if nothing could.
const std::vector<HostileStore>& HostileStores() {
  // Some values sit right at a limit. 4294967656 is 2^32 + 360 and would wrap to 360 in 32 bits.
  // 1e39 fits a double but not a float, so one key is lost; 1e400 does not fit even a double, so
  // the parse fails and the whole file goes. 1e12 is whole but too large for an int, which counts
  // as out of range, while 2.5 counts as the wrong type. /dev/zero has no end and a pipe without a
  // writer blocks, so neither may be read.
  static const std::vector<HostileStore> cases = {
      {"Truncated",
       Text(R"({"ints": {"LevelProgress": 2)"),
       "is not valid JSON (parse error at line 1, column 29",
       {},
       {"LevelProgress"},
       Aside::Moved},
      {"Empty", Text(""), "is not valid JSON", {}, {}, Aside::Moved},
      {"NotAnObject", Text("[1, 2]"), "is not a JSON object", {}, {}, Aside::Moved},
      {"DeepNesting",
       Text(std::string(100000, '[') + std::string(100000, ']')),
       "is not a JSON object",
       {},
       {},
       Aside::Moved},
      {"Huge",
       Text(std::string(1 << 20, ' ') + R"({"ints": {"LevelProgress": 2}})"),
       "is larger than 1 MiB; keeping the 1 value(s) read from it, the file",
       {"LevelProgress"},
       {},
       Aside::Rewritten},
      // Over the cap, what fits is kept: progress and consent survive what made the file big.
      {"OverCapByAnUnknownSection",
       Text(R"({"ints": {"LevelProgress": 3, "PrivacyPolicyAccepted": 1}, "strings": )"
            R"({"PrivacyPolicyConsent_V0": "2026-03-04T05:06:07Z"}, "bools": {"B": ")" +
            std::string(1200000, 'x') + R"("}})"),
       "is larger than 1 MiB; keeping the 3 value(s) read from it, the file",
       {"LevelProgress", "PrivacyPolicyAccepted", "PrivacyPolicyConsent_V0"},
       {"B"},
       Aside::Rewritten},
      {"OverCapByOneString",
       Text(R"({"strings": {"Blob": ")" + std::string(1100000, 'x') +
            R"(", "Name": "n"}, "ints": {"LevelProgress": 3}, "floats": {"Volume": 0.5}})"),
       "keeping the 3 value(s) read from it (1 could not be kept), the file",
       {"LevelProgress", "Name", "Volume"},
       {"Blob"},
       Aside::Rewritten},
      {"OverCapManyStrings",
       [](const TempDir& dir) {
         std::string text = R"({"ints": {"LevelProgress": 4}, "strings": {)";
         // The lengths run from 95000 to 106000 and add up to 1206000, over the cap of 1048576.
         // Without S11 it is still 1100000; without S10 too it is 995000 and fits. So two strings
         // go, and ten strings, "Short" and the integer make the 12 kept values.
         for (size_t i = 0; i < 12; ++i)
           text +=
               "\"S" + std::to_string(i) + "\": \"" + std::string(95000 + 1000 * i, 'x') + "\", ";
         // The short string stands last, behind all the long ones, so keeping it shows that values
         // are not simply cut off where the cap falls.
         dir.Write("store.json", text + R"("Short": "s"}})");
       },
       "keeping the 12 value(s) read from it (2 could not be kept)",
       {"LevelProgress", "Short", "S0", "S9"},
       {"S10", "S11"},  // the longest go first
       Aside::Rewritten},
      {"OverCapAndCutShort",
       Text(R"({"ints": {"LevelProgress": 5, "MutedState": 2}, "strings": {"Cut": ")" +
            std::string(1100000, 'x')),
       "keeping the 2 value(s) read from it, the file",
       {"LevelProgress", "MutedState"},
       {"Cut"},
       Aside::Rewritten},
      {"OverCapWithWrongTypes",
       Text(R"({"ints": {"A": "x", "B": [1, 2], "C": 1, "D": 1e12}, "floats": 5, "other": [")" +
            std::string(1100000, 'x') + R"("]})"),
       "keeping the 1 value(s) read from it (4 could not be kept)",
       {"C"},
       {"A", "B", "D"},
       Aside::Rewritten},
      {"OverCapGarbage",
       Text(std::string(1100000, '\x01')),
       "is larger than 1 MiB; keeping the 0 value(s) read from it, the file",
       {},
       {},
       Aside::Moved},
      {"OverCapNotAnObject",
       Text(R"([{"ints": {"LevelProgress": 2}}, ")" + std::string(1100000, 'x') + R"("])"),
       "keeping the 0 value(s) read from it",
       {},
       {"LevelProgress"},
       Aside::Moved},
      {"NumberBeyondDouble",
       Text(R"({"ints": {"LevelProgress": 2}, "floats": {"V": 1e400}})"),
       "is not valid JSON (number overflow parsing '1e400')",
       {},
       {"LevelProgress"},
       Aside::Moved},
      {"Directory",
       [](const TempDir& dir) { dir.Write("store.json/inside.txt", "kept"); },
       "is a directory, not a file",
       {},
       {},
       Aside::Moved},
      {"LinkToDevZero",
       [](const TempDir& dir) { std::filesystem::create_symlink("/dev/zero", dir / "store.json"); },
       "is not a regular file",
       {},
       {},
       Aside::Moved},
      {"Fifo",
       [](const TempDir& dir) { ASSERT_EQ(::mkfifo((dir / "store.json").c_str(), 0644), 0); },
       "is not a regular file",
       {},
       {},
       Aside::Moved},
      {"DanglingLink",
       [](const TempDir& dir) { std::filesystem::create_symlink("gone.json", dir / "store.json"); },
       "",
       {},
       {},
       Aside::None},
      {"IntsBeyond32Bits",
       Text(R"({"ints": {"LevelProgress": 3, "Big": 4294967656, "Neg": -2147483649, "Sci": 1e12,
                 "U64": 18446744073709551615, "Max": 2147483647, "Min": -2147483648}})"),
       "out of range for ints.Big, ints.Neg, ints.Sci, ints.U64; those keys take their defaults",
       {"LevelProgress", "Max", "Min"},
       {"Big", "Neg", "Sci", "U64"},
       Aside::Copied},
      {"FloatsBeyondFloat",
       Text(R"({"ints": {"A": 1}, "floats": {"Volume": 0.5, "Big": 1e39, "Neg": -3.5e38,
                 "Max": 3.4e38, "Whole": 7}})"),
       "out of range for floats.Big, floats.Neg;",
       {"A", "Volume", "Max", "Whole"},
       {"Big", "Neg"},
       Aside::Copied},
      {"WrongTypeAndOutOfRange",
       Text(R"({"ints": {"LevelProgress": "two", "Big": 1e12, "Half": 2.5, "Ok": 4}})"),
       "wrong type for ints.Half, ints.LevelProgress; out of range for ints.Big",
       {"Ok"},
       {"LevelProgress", "Big", "Half"},
       Aside::Copied},
  };
  return cases;
}

class HostileStoreFile : public ::testing::TestWithParam<HostileStore> {};

}  // namespace

// Runs one row through a whole life: load, check what was kept and where the old file went, save,
// then load again.
TEST_P(HostileStoreFile, LosesOnlyWhatIsBadAndKeepsTheFile) {
  const HostileStore& c = GetParam();
  TempDir dir;
  c.make(dir);
  // symlink_status describes the entry itself and does not follow a link, so a link moved aside
  // can be compared as a link.
  const auto kind = std::filesystem::symlink_status(dir / "store.json").type();
  // Only a regular file is read here; reading the pipe or the link to /dev/zero would not return.
  const std::string bytes = kind == std::filesystem::file_type::regular
                                ? ReadWholeFile(dir / "store.json").value_or("")
                                : "";
  Log log;
  log.SetEcho(false, false);
  {
    Store s(dir / "store.json", log);
    if (*c.message) {
      ASSERT_EQ(log.Errors().size(), 1u);
      EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr((dir / "store.json").string()));
      EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr(c.message));
    } else {
      EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    }
    for (const std::string& key : c.kept) EXPECT_TRUE(s.HasKey(key)) << key;
    for (const std::string& key : c.lost) EXPECT_FALSE(s.HasKey(key)) << key;
    // Two rows have a key "Max", one as an int and one as a float. The getter of the other type
    // gives its default, so one match is enough.
    if (s.HasKey("Max")) {
      EXPECT_TRUE(s.GetInt("Max") == 2147483647 || s.GetFloat("Max") == 3.4e38f);
    }

    const auto aside = AsideEntries(dir);
    if (c.aside == Aside::None) {
      EXPECT_TRUE(aside.empty());
    } else {
      ASSERT_EQ(aside.size(), 1u);
      // The message must name the new place, so that a user can find the old file.
      EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr(aside[0].string()));
      // Whatever was there is kept as it was: the same kind of entry, the same bytes.
      EXPECT_EQ(std::filesystem::symlink_status(aside[0]).type(), kind);
      if (kind == std::filesystem::file_type::regular) {
        EXPECT_EQ(ReadWholeFile(aside[0]).value(), bytes);
      }
      if (kind == std::filesystem::file_type::directory) {
        EXPECT_EQ(ReadWholeFile(aside[0] / "inside.txt").value(), "kept");
      }
      // Checked before this test saves anything, so a store.json found here is the copied original
      // or one the load wrote itself.
      EXPECT_EQ(std::filesystem::exists(dir / "store.json"),
                c.aside == Aside::Copied || c.aside == Aside::Rewritten);
      if (c.aside == Aside::Rewritten) {
        // What was kept is already on disk, within the cap, for the next launch.
        EXPECT_LE(std::filesystem::file_size(dir / "store.json"), Store::kMaxBytes);
        // A separate log shows that the rewritten file loads without an error, apart from the one
        // already in the first log.
        Log quiet;
        Store onDisk(dir / "store.json", quiet);
        EXPECT_TRUE(quiet.Errors().empty());
        for (const std::string& key : c.kept) EXPECT_TRUE(onDisk.HasKey(key)) << key;
      }
    }
    // The game goes on: its next save works and reads back clean.
    s.SetInt("After", 1);
    ASSERT_TRUE(s.Save()) << log.Errors().back();
  }
  log.Clear();
  Store again(dir / "store.json", log);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
  EXPECT_EQ(again.GetInt("After"), 1);
  // The save must carry over the values that were loaded as well as the new one.
  for (const std::string& key : c.kept) EXPECT_TRUE(again.HasKey(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileStoreFile, ::testing::ValuesIn(HostileStores()),
                         test::ParamName());

namespace {

// `{"ints": {...}}` of `count` small integers: about 11 bytes each as the store writes them.
std::string ManyInts(int count) {
  std::string text = R"({"ints": {)";
  // Counting from 100000 gives each key six digits, so all entries have the same length and the
  // size grows evenly with the count.
  for (int i = 0; i < count; ++i)
    text += (i ? ",\"k" : "\"k") + std::to_string(100000 + i) + "\":1";
  return text + "}}";
}

// `{"ints": {"LevelProgress": 2}, "strings": {"Pad": "x…"}}` of exactly `bytes` bytes.
std::string PaddedTo(size_t bytes) {
  const std::string head = R"({"ints": {"LevelProgress": 2}, "strings": {"Pad": ")";
  const std::string tail = "\"}}\n";
  // The sizes are unsigned: a request shorter than head and tail together would wrap to a huge
  // length.
  return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

// The same, one section a line and indented, as a person or another tool may write it.
std::string IndentedPaddedTo(size_t bytes) {
  const std::string head =
      "{\n  \"ints\": {\n    \"LevelProgress\": 2\n  },\n  \"strings\": {\n"
      "    \"Pad\": \"";
  const std::string tail = "\"\n  }\n}\n";
  return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

}  // namespace

// A store the load accepts is saved within the same cap, or the save is refused and the file
// stays as it was: either way the next launch reads all of it.
TEST(Store, ASaveNeverWritesWhatTheNextLoadRefuses) {
  // The indented text has 27 bytes of whitespace that a save leaves out. The added
  // `,"MutedState":1` and `"floats":{},` take 15 and 12 bytes, so the saved file is again exactly
  // 1 MiB, which is allowed. The compact text has just five spaces to give up, so the same
  // additions push it over and the save is refused.
  const struct {
    const char* name;
    std::string text;
    size_t values;
    bool saved;
  } cases[] = {
      {"70,000 small values (780 KB)", ManyInts(70000), 70000, true},
      {"exactly 1 MiB, indented", IndentedPaddedTo(Store::kMaxBytes), 2, true},
      {"exactly 1 MiB, compact", PaddedTo(Store::kMaxBytes), 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("store.json", c.text);
    ASSERT_LE(c.text.size(), Store::kMaxBytes);
    Log log;
    log.SetEcho(false, false);
    Store s(dir / "store.json", log);
    ASSERT_TRUE(log.Errors().empty()) << log.Errors()[0];
    // The new value changes the contents, so a save that went through can be told from one that
    // was refused.
    s.SetInt("MutedState", 1);
    EXPECT_EQ(s.Save(), c.saved);
    EXPECT_EQ(log.Errors().size(), c.saved ? 0u : 1u);
    if (!c.saved) {
      EXPECT_EQ(ReadWholeFile(dir / "store.json").value(), c.text);
    }
    EXPECT_LE(std::filesystem::file_size(dir / "store.json"), Store::kMaxBytes);
    log.Clear();
    Store again(dir / "store.json", log);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    // Counts the integers and strings read back; MutedState adds one only if the save went
    // through.
    EXPECT_EQ(again.ints().size() + again.strings().size(), c.values + (c.saved ? 1 : 0));
    // Two values mark the padded texts, which hold LevelProgress. The text of many integers does
    // not have that key, so the default -1 comes back.
    EXPECT_EQ(again.GetInt("LevelProgress", -1), c.values == 2 ? 2 : -1);
    EXPECT_EQ(again.GetInt("MutedState"), c.saved ? 1 : 0);
    EXPECT_TRUE(AsideEntries(dir).empty());
  }
}

TEST(Store, ASaveThatWouldPassTheCapIsRefusedAndTheOldFileStays) {
  TempDir dir;
  Log log;
  log.SetEcho(false, false);
  Store s(dir / "store.json", log);
  s.SetInt("LevelProgress", 3);
  ASSERT_TRUE(s.Save());
  const std::string old = ReadWholeFile(dir / "store.json").value();

  // The string alone fills the cap, so the names and brackets around it must exceed it. They take
  // 63 bytes here, which gives 1048639 and fits the pattern 10486 plus two digits.
  s.SetString("Blob", std::string(Store::kMaxBytes, 'x'));
  EXPECT_FALSE(s.Save());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0],
              ::testing::MatchesRegex("STORE: not saving .*store.json: it would be 10486[0-9]{2} "
                                      "bytes, more than the 1 MiB a store may hold; the file "
                                      "keeps its last save"));
  EXPECT_EQ(ReadWholeFile(dir / "store.json").value(), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temp file is left behind";

  // The refused value stays in memory, so it has to be deleted before a save can succeed again.
  s.DeleteKey("Blob");
  s.SetInt("LevelProgress", 4);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Store(dir / "store.json", log).GetInt("LevelProgress"), 4);
}

// Sections the game does not know belong to someone else (a later build, a tool): each is
// written back as the file had it, wherever it stood, whatever it holds.
TEST(Store, SectionsTheGameDoesNotKnowAreKeptByteForByte) {
  // Parsing and writing these again would change them: 2.50 and 1E+2 would get another form, the
  // 30-digit number would lose digits, and escapes and spacing would be replaced. The key "ints2"
  // holds an inner "ints" that must not be mistaken for the real section.
  const char* const sections[] = {
      R"("bools": {"Music": true, "Sfx": false})",
      R"("bools":{ "a" :true ,"b":   false
      })",
      R"("version": 3)",
      R"("none": null)",
      R"("list": [1, 2.50, -0.0, 1E+2, {"b": "\u00e9\n\"", "c": []}])",
      R"("big": 123456789012345678901234567890)",
      R"("\u0062ools2": [true])",
      R"("text": "caf\u00e9 \ud83d\ude00 \/")",
      R"("ints2": {"ints": {"LevelProgress": "not ours"}})",
  };
  for (const char* section : sections) {
    SCOPED_TRACE(section);
    // The section is tried before and after the known one, since the separators around it differ;
    // the second layout also has a line break in front.
    for (const bool first : {false, true}) {
      TempDir dir;
      const std::string known = R"("ints": {"LevelProgress": 1})";
      dir.Write("store.json", first ? "{" + std::string(section) + ", " + known + "}"
                                    : "{" + known + ",\n " + section + "}");
      Log log;
      log.SetEcho(false, false);
      Store s(dir / "store.json", log);
      EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
      s.SetInt("LevelProgress", 2);
      ASSERT_TRUE(s.Save());
      const std::string saved = ReadWholeFile(dir / "store.json").value();
      // The raw text is searched, not parsed values, so a change of even one space fails.
      EXPECT_THAT(saved, ::testing::HasSubstr(section));
      Store again(dir / "store.json", log);
      EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
      EXPECT_EQ(again.GetInt("LevelProgress"), 2);
      ASSERT_TRUE(again.Save());
      EXPECT_EQ(ReadWholeFile(dir / "store.json").value(), saved) << "a second save is the same";
    }
  }
}

TEST(Store, SeveralUnknownSectionsKeepTheirOrderAndARepeatedOneItsLastValue) {
  TempDir dir;
  // The text starts with a UTF-8 byte order mark and a space, and both must be accepted. "z"
  // appears twice with other sections between.
  dir.Write("store.json",
            "\xEF\xBB\xBF {\"z\": 1, \"ints\": {\"A\": 1}, \"a\": [2], \"z\": {\"again\": 3}, "
            "\"m\": \"x\"} \n");
  Log log;
  log.SetEcho(false, false);
  Store s(dir / "store.json", log);
  ASSERT_TRUE(log.Errors().empty()) << log.Errors()[0];
  ASSERT_TRUE(s.Save());
  // The three known sections come first, with empty ones written out. The unknown ones follow in
  // file order: "z" keeps its first place but has its second value, and the spacing after each
  // colon is the file's own.
  EXPECT_EQ(ReadWholeFile(dir / "store.json").value(),
            R"({"ints":{"A":1},"floats":{},"strings":{},"z": {"again": 3},"a": [2],"m": "x"})"
            "\n");
}

TEST(Store, OneValuePerTypeAndKey) {
  TempDir dir;
  // The same key stands in all three sections, so a lookup has to go by type as well as by name.
  dir.Write("store.json", R"({"strings": {"LevelProgress": "three"}, "ints": {"LevelProgress": 3},
                              "floats": {"LevelProgress": 0.5}})");
  Log log;
  log.SetEcho(false, false);
  {
    Store s(dir / "store.json", log);
    EXPECT_EQ(s.GetInt("LevelProgress"), 3);
    EXPECT_EQ(s.GetFloat("LevelProgress"), 0.5f);
    EXPECT_EQ(s.GetString("LevelProgress"), "three");
    s.SetString("Name", "n");
    s.SetInt("Name", 7);
    s.SetFloat("Name", 1.5f);
    EXPECT_EQ(s.GetString("Name"), "n") << "setting another type leaves the string";
    ASSERT_TRUE(s.Save());
  }
  Store again(dir / "store.json", log);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(again.GetInt("LevelProgress"), 3);
  EXPECT_EQ(again.GetFloat("LevelProgress"), 0.5f);
  EXPECT_EQ(again.GetString("LevelProgress"), "three");
  EXPECT_EQ(again.GetInt("Name"), 7);
  EXPECT_EQ(again.GetFloat("Name"), 1.5f);
  EXPECT_EQ(again.GetString("Name"), "n");
  // One delete removes the key for all three types; the getters then return the defaults they are
  // given.
  again.DeleteKey("LevelProgress");
  EXPECT_FALSE(again.HasKey("LevelProgress"));
  EXPECT_EQ(again.GetString("LevelProgress", "gone"), "gone");
  EXPECT_EQ(again.GetFloat("LevelProgress", -1.0f), -1.0f);
}

// What a JSON file cannot hold is refused when set, so a save never writes what the next load
// would drop; floats are written so they read back exactly.
TEST(Store, ValuesAFileCannotHoldAreRefusedAndFloatsReadBackExactly) {
  TempDir dir;
  Log log;
  log.SetEcho(false, false);
  Store s(dir / "store.json", log);
  // These values are set first so that the refused calls below have something to overwrite; both
  // must survive into the saved file.
  s.SetFloat("F", 2.0f);
  s.SetString("S", "ok");
  const struct {
    const char* name;
    std::function<void()> set;
    const char* error;
  } refused[] = {
      {"NaN", [&] { s.SetFloat("F", std::nanf("")); }, "not keeping the float of F: nan is"},
      {"infinity", [&] { s.SetFloat("F", INFINITY); }, "not keeping the float of F: inf is"},
      {"string not UTF-8", [&] { s.SetString("S", "a\xff"); }, "the string of S: it is not UTF-8"},
      {"key not UTF-8", [&] { s.SetInt("\xc3", 1); }, "under a key that is not UTF-8"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    // The log is cleared for each case, so the single error that follows belongs to this call.
    log.Clear();
    r.set();
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr(r.error));
  }
  // These include negative zero, the smallest positive float, the largest one, and 16777217, which
  // is 2^24 + 1 and already rounds to 16777216 as a float literal.
  const float floats[] = {0.1f,        -0.0f, 1e-45f, 3.4028235e38f, -1.17549435e-38f,
                          16777217.0f, 0.3f,  7.0f,   123456.79f};
  for (size_t i = 0; i < std::size(floats); ++i) s.SetFloat("f" + std::to_string(i), floats[i]);
  log.Clear();
  ASSERT_TRUE(s.Save());
  Store again(dir / "store.json", log);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
  EXPECT_EQ(again.GetFloat("F"), 2.0f);
  EXPECT_EQ(again.GetString("S"), "ok");
  EXPECT_FALSE(again.HasKey("\xc3"));
  for (size_t i = 0; i < std::size(floats); ++i) {
    // The default 99 is not in the list, so a value that was not saved cannot pass for one that
    // was.
    const float f = again.GetFloat("f" + std::to_string(i), 99.0f);
    EXPECT_EQ(f, floats[i]) << i;
    // -0.0 equals 0.0 in a comparison, so the sign has to be checked by itself.
    EXPECT_EQ(std::signbit(f), std::signbit(floats[i])) << i;
  }
  // 0.1 is written in its short form, not as the longer decimal of the nearest float, and negative
  // zero keeps its sign in the text.
  EXPECT_THAT(ReadWholeFile(dir / "store.json").value(),
              ::testing::HasSubstr(R"("f0":0.1,"f1":-0.0,)"));
}

namespace {

// Saves `rounds` times from a Store of its own; returns how many saves failed.
int SaveRounds(const TempDir& dir, int writer, int rounds) {
  // Each writer has its own log and store, so in threads the writers share nothing here but the
  // file's path.
  Log log;
  log.SetEcho(false, false);
  Store s(dir / "store.json", log);
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    // Both values are set before each save, so a complete file holds a writer and its round
    // together.
    s.SetInt("Writer", writer);
    s.SetInt("Round", round);
    failed += s.Save() ? 0 : 1;
  }
  return failed;
}

enum class Writers { Threads, Processes };

const char* Name(Writers w) {
  return w == Writers::Threads ? "Threads" : "Processes";
}
void PrintTo(Writers w, std::ostream* os) {
  *os << Name(w);
}

// Runs the same test with threads and with processes, because a lock or counter held in one
// process's memory would protect only the threads.
class ManyWriters : public ::testing::TestWithParam<Writers> {};

}  // namespace

TEST_P(ManyWriters, AllSavesSucceedAndTheFileIsAlwaysWhole) {
  TempDir dir;
  constexpr int kWriters = 6, kRounds = 40;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    if (GetParam() == Writers::Threads) {
      // The writer number is copied, as the loop changes it while the thread runs; the folder and
      // the counter are shared by reference and outlive the threads.
      threads.emplace_back([&, w] { failed += SaveRounds(dir, w, kRounds); });
      continue;
    }
    const pid_t pid = ::fork();  // before the reader thread starts: the child is single-threaded
    ASSERT_GE(pid, 0);
    // The exit status carries the number of failed saves, at most 40, which fits its eight bits.
    // _exit runs no destructors, so a child does not delete the folder the others still use.
    if (pid == 0) ::_exit(SaveRounds(dir, w, kRounds));
    children.push_back(pid);
  }
  // A reader that never sees anything but a whole file from one of the writers.
  std::atomic<bool> writing{true};
  std::atomic<int> reads{0}, torn{0};
  std::thread reader([&] {
    // Reads as fast as it can while the writers run, so a file replaced in place and not by a
    // rename would be likely to show up half written.
    while (writing) {
      const auto text = ReadWholeFile(dir / "store.json");
      if (!text) continue;  // before the first save
      ++reads;
      // With exceptions turned off a bad text gives a discarded value, which is counted as torn
      // instead of ending the thread.
      const auto j = nlohmann::json::parse(*text, nullptr, false);
      if (j.is_discarded() || !j.contains("ints") || !j["ints"].contains("Writer")) ++torn;
    }
  });
  for (auto& t : threads) t.join();
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that did not exit normally reports no count, so all its rounds are taken as failed.
    failed += WIFEXITED(status) ? WEXITSTATUS(status) : kRounds;
  }
  // The reader is stopped only after all writers have finished, so it covers the whole time of
  // writing.
  writing = false;
  reader.join();
  EXPECT_EQ(failed, 0) << "every save succeeds";
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  Log log;
  Store last(dir / "store.json", log);
  EXPECT_TRUE(log.Errors().empty());
  // Whichever writer renames last does so with its own last save, so the round must be 39, while
  // the writer may be any of the six.
  EXPECT_EQ(last.GetInt("Round"), kRounds - 1) << "the last rename wins, whole";
  EXPECT_EQ(AsideEntries(dir).size(), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temp file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Store, ManyWriters,
                         ::testing::Values(Writers::Threads, Writers::Processes),
                         [](const ::testing::TestParamInfo<Writers>& writers) {
                           return std::string(Name(writers.param));
                         });

// Three bad files come one right after the other under the same name. Names made only from a time
// in seconds would collide, and a later file would replace an earlier one.
TEST(Store, EveryUnreadableFileIsKeptEvenWithinOneSecond) {
  TempDir dir;
  Log log;
  log.SetEcho(false, false);
  const std::vector<std::string> bad = {"{\"ints\": ", "[1]", "{\"ints\": {\"A\": 1"};
  for (const std::string& text : bad) {
    dir.Write("store.json", text);
    // Constructing the store is enough to load the file and move it aside, which frees the name
    // for the next text.
    Store s(dir / "store.json", log);
  }
  std::set<std::string> kept;
  // Contents are compared as a set, as the folder lists its entries in no fixed order; the three
  // texts differ, so none can hide another.
  for (const auto& aside : AsideEntries(dir)) kept.insert(ReadWholeFile(aside).value());
  EXPECT_EQ(kept, std::set<std::string>(bad.begin(), bad.end()));
  EXPECT_EQ(log.Errors().size(), bad.size());
}

TEST(Store, LoadRemovesOnlyItsOwnAbandonedTempFiles) {
  TempDir dir;
  Log log;
  log.SetEcho(false, false);
  {
    Store s(dir / "store.json", log);
    s.SetInt("LevelProgress", 1);
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(s.Save(WriteFault::HalfWritten));  // leaves its temp file, as a crash would
  }
  log.Clear();
  std::vector<std::filesystem::path> leftovers;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename() != "store.json") leftovers.push_back(entry.path());
  ASSERT_EQ(leftovers.size(), 1u);
  // The name comes from a real stopped save, so the cleanup is tested against the form that Save
  // itself produces.
  const std::string interrupted = leftovers[0].filename().string();

  // One entry placed beside the store: whether its time is set back an hour, whether it is a
  // folder, and whether the load should remove it.
  struct Entry {
    std::string name;
    bool old, folder, removed;
  };
  // To be removed, a name needs this store's prefix and either nothing more or a dash and six
  // letters or digits. "TooLong7" has eight, "a" has one and "ab.cd" contains a dot. The folder
  // has a matching name and age but stays because it is not a file.
  const std::vector<Entry> entries = {
      {interrupted, true, false, true},
      {"store.json.tmp", true, false, true},           // what builds before unique names left
      {"store.json.tmp-Fresh1", false, false, false},  // may be a save in progress
      {"store.json.tmp-Dir123", true, true, false},
      {"store.json.tmp-TooLong7", true, false, false},
      {"store.json.tmp-a", true, false, false},
      {"store.json.tmp-ab.cd", true, false, false},
      {"other.json.tmp-Ab3dE9", true, false, false},
      {"store.json.corrupt-12", true, false, false},
  };
  const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const Entry& e : entries) {
    if (e.folder)
      std::filesystem::create_directory(dir / e.name);
    else if (e.name != interrupted)
      dir.Write(e.name, "x");
    // The interrupted save's own file was just made, so it too has to be set back to count as
    // abandoned.
    if (e.old) std::filesystem::last_write_time(dir / e.name, hourAgo);
  }
  // A link stays even though its name has the right form.
  std::filesystem::create_symlink(dir / "store.json.tmp-Fresh1", dir / "store.json.tmp-Link12");

  Store s(dir / "store.json", log);
  EXPECT_EQ(s.GetInt("LevelProgress"), 1);
  EXPECT_TRUE(log.Errors().empty());
  for (const Entry& e : entries)
    EXPECT_EQ(std::filesystem::exists(dir / e.name), !e.removed) << e.name;
  // exists follows the link, so this also needs the fresh file it points to.
  EXPECT_TRUE(std::filesystem::exists(dir / "store.json.tmp-Link12"));
  // The two are the interrupted save's file and the plain "store.json.tmp".
  EXPECT_TRUE(log.Contains("STORE: removed 2 temp file(s) of interrupted saves"));
}

TEST(Store, AFailedSaveSaysWhyAndLeavesNoTempFile) {
  TempDir dir;
  Log log;
  log.SetEcho(false, false);
  Store s(dir / "store.json", log);
  // A file cannot be renamed over a folder, so the save gets as far as its last step and fails
  // there. Had the folder been there at load time, it would have been moved aside.
  std::filesystem::create_directories(dir / "store.json" / "sub");  // appears after the load
  s.SetInt("LevelProgress", 1);
  EXPECT_FALSE(s.Save());
  ASSERT_EQ(log.Errors().size(), 1u);
  // The message names the temporary file, whose suffix is six letters or digits, and ends with a
  // reason whose wording is left open.
  EXPECT_THAT(log.Errors()[0],
              ::testing::MatchesRegex(".*could not write .*store.json: cannot rename "
                                      "store.json.tmp-[A-Za-z0-9]{6} over it: .*"));
  // The count does not go into subfolders, so the one entry is the folder store.json itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}
