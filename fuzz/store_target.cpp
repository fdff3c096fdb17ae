// Store files as a crash, a full disk or a curious player may leave them, and what the game then
// does with them: the store reads the file, then takes a few changes drawn from the input's last
// bytes (set, delete, reload). After the read and after every change it saves and reads the file
// back, and nothing it held may be dropped or changed: every value of every type, and the
// sections it does not know, byte for byte. A save may only be refused when the file would pass
// the cap, and then the file on disk stays as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scratch_folder.h"

namespace {

struct StoreRig {
  ScratchFolder folder{"store"};
  std::filesystem::path file = folder.path() / "store.json";
  /// Empties the folder (the store moves unreadable files aside beside the file).
  void Clear() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }
};

[[noreturn]] void Fail(const char* what) {
  FuzzFailure("store", what);
}

// What a store holds, to compare one with another.
struct Held {
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> strings;
  std::vector<Store::OtherSection> others;

  explicit Held(const Store& s)
      : ints(s.ints()), floats(s.floats()), strings(s.strings()), others(s.otherSections()) {}

  bool operator==(const Held& o) const {
    if (ints != o.ints || strings != o.strings || floats.size() != o.floats.size()) return false;
    for (auto a = floats.begin(), b = o.floats.begin(); a != floats.end(); ++a, ++b)
      if (a->first != b->first || std::memcmp(&a->second, &b->second, sizeof(float)) != 0)
        return false;  // bit for bit: -0 stays -0
    if (others.size() != o.others.size()) return false;
    for (size_t i = 0; i < others.size(); ++i)
      if (others[i].key != o.others[i].key || others[i].text != o.others[i].text) return false;
    return true;
  }
};

std::string FileText(const std::filesystem::path& file) {
  return ReadWholeFile(file).value_or("\x01(none)");
}

bool IsUtf8(const std::string& s) {
  try {
    (void)nlohmann::json(s).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// The sections the store kept as they were are those of the file, with the same values.
void ExpectOtherSectionsOfTheFile(const std::string& text, const Store& store) {
  if (text.size() > Store::kMaxBytes) return;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (!store.otherSections().empty()) Fail("sections kept from a file that is not an object");
    return;
  }
  size_t others = 0;
  for (const auto& [key, value] : j.items()) {
    if (key == "ints" || key == "floats" || key == "strings") continue;
    ++others;
    bool found = false;
    for (const Store::OtherSection& o : store.otherSections()) {
      if (o.key != key) continue;
      found = true;
      const nlohmann::json kept = nlohmann::json::parse("{" + o.text + "}", nullptr, false);
      if (kept.is_discarded() || kept.size() != 1 || kept.begin().key() != key ||
          *kept.begin() != value)
        Fail("a section the game does not know was not kept as the file had it");
      if (text.find(o.text) == std::string::npos) Fail("a kept section is not the file's bytes");
    }
    if (!found) Fail("a section the game does not know was dropped");
  }
  if (others != store.otherSections().size()) Fail("a section was kept that the file lacks");
}

// Saves and reads back; `onDisk` is what the file held at its last save.
void SaveAndReadBack(Store& store, const std::filesystem::path& file, std::string& onDisk) {
  const std::string before = FileText(file);
  Log log;
  log.SetEcho(false, false);
  if (!store.Save()) {
    if (store.Text().size() <= Store::kMaxBytes) Fail("a save within the cap failed");
    if (FileText(file) != before) Fail("a refused save changed the file");
    return;
  }
  const std::string text = FileText(file);
  if (text.size() > Store::kMaxBytes) Fail("a save wrote more than the load accepts");
  for (const Store::OtherSection& o : store.otherSections())
    if (text.find(o.text) == std::string::npos) Fail("a save changed a section's bytes");
  Store again(file, log);
  if (!log.Errors().empty()) Fail("the store's own save does not read back cleanly");
  if (!(Held(again) == Held(store))) Fail("a save dropped or changed a value");
  onDisk = text;
}

// The changes: each from a few bytes read backwards from the input's end.
struct Bytes {
  const uint8_t* data;
  size_t size, at;
  bool empty() const { return at == 0; }
  uint8_t Next() { return at ? data[--at] : 0; }
  uint32_t Next32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Next();
    return v;
  }
};

// The same text behind a mebibyte of spaces is over the cap: the store then keeps what it can
// read, which for a text it reads cleanly is every value of the three sections.
void ExpectTheSameValuesOverTheCap(const StoreRig& rig, const std::string& text) {
  const std::filesystem::path padded = rig.folder.path() / "padded.json";
  {
    std::ofstream out(padded, std::ios::binary | std::ios::trunc);
    out << std::string(Store::kMaxBytes, ' ') << text;
  }
  Log log;
  log.SetEcho(false, false);
  const Store plain(rig.file, log);
  const bool clean = log.Errors().empty();
  const Store big(padded, log);
  if (!clean) return;
  Held expected(plain), kept(big);
  expected.others.clear();
  if (!(kept == expected)) Fail("a store over the cap lost a value a clean read keeps");
}

}  // namespace

int FuzzStoreFile(const uint8_t* data, size_t size) {
  static StoreRig rig;
  rig.Clear();
  {
    std::ofstream out(rig.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write the input file");
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (size % 64 == 3) {  // one input in 64: a mebibyte read and written is slow
    ExpectTheSameValuesOverTheCap(rig, text);
    rig.Clear();
    std::ofstream(rig.file, std::ios::binary | std::ios::trunc) << text;
  }
  Log log;
  log.SetEcho(false, false);
  Store store(rig.file, log);
  ExpectOtherSectionsOfTheFile(text, store);
  std::string onDisk = FileText(rig.file);
  SaveAndReadBack(store, rig.file, onDisk);

  // Keys the text names, whichever section they are in, and a few it does not.
  std::vector<std::string> keys = {"", "LevelProgress", "MutedState", "ints"};
  for (size_t at = text.find('"'); at != std::string::npos && keys.size() < 64;) {
    const size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    keys.push_back(text.substr(at + 1, end - at - 1));
    at = text.find('"', end + 1);
  }
  Bytes bytes{data, size, size};
  bool atTheCap = false;  // the last change: saving and reading a mebibyte again is slow
  for (int change = 0; change < 8 && !bytes.empty() && !atTheCap; ++change) {
    Held expected(store);
    const uint8_t op = bytes.Next();
    const std::string& key = keys[bytes.Next() % keys.size()];
    const bool keyOk = IsUtf8(key);
    switch (op % 6) {
      case 0: {
        const int v = static_cast<int>(bytes.Next32());
        store.SetInt(key, v);
        if (keyOk) expected.ints[key] = v;
        break;
      }
      case 1: {
        const uint32_t bits = bytes.Next32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        store.SetFloat(key, v);
        if (keyOk && std::isfinite(v)) expected.floats[key] = v;
        break;
      }
      case 2: {
        // Short strings of the input's bytes, or (rarely: a save of a mebibyte is slow) one
        // that brings the file to within 8 bytes either side of the cap.
        const uint8_t length = bytes.Next();
        std::string v;
        if (length == 0xff) {
          store.SetString(key, "");  // the file's size without the string's letters
          if (keyOk) expected.strings[key] = "";
          const size_t base = store.Text().size();
          const size_t room = base < Store::kMaxBytes ? Store::kMaxBytes - base : 0;
          v.assign(room - std::min<size_t>(room, 8) + bytes.Next() % 17, 'x');
          atTheCap = true;
        } else {
          for (int i = 0; i < length % 16; ++i) v += static_cast<char>(bytes.Next());
        }
        store.SetString(key, v);
        if (keyOk && IsUtf8(v)) expected.strings[key] = v;
        break;
      }
      case 3:
        store.DeleteKey(key);
        expected.ints.erase(key);
        expected.floats.erase(key);
        expected.strings.erase(key);
        break;
      case 4:
        store.DeleteAll();
        expected.ints.clear();
        expected.floats.clear();
        expected.strings.clear();
        break;
      default: {
        // What the file holds: the last save that was not refused.
        if (FileText(rig.file) != onDisk) Fail("the file changed without a save");
        store.Reload();
        Log quiet;
        quiet.SetEcho(false, false);
        Store fresh(rig.file, quiet);
        expected = Held(fresh);
        break;
      }
    }
    if (!(Held(store) == expected)) Fail("a change did not do what it says");
    SaveAndReadBack(store, rig.file, onDisk);
  }
  return 0;
}
