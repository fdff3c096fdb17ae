#include "platform/store/store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/log.h"

Store::Store(std::filesystem::path file, Log& log) : mFile(std::move(file)), mLog(log) {
  Load();
}

namespace {

template <class Map, class T>
T Find(const Map& map, const std::string& key, const T& defaultValue) {
  auto it = map.find(key);
  return it == map.end() ? defaultValue : it->second;
}

// Temp files of saves cut short by a crash are removed at the next load once this old: far
// longer than any save takes, so a save in progress in another process is never touched.
constexpr std::chrono::minutes kAbandonedTempAge{10};

// Why the entry at `file` cannot hold a store, or empty when it is a plain file (or a link to
// one) or absent (`absent` then set).
std::string EntryProblem(const std::filesystem::path& file, bool& absent) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(file, ec);
  absent = st.type() == std::filesystem::file_type::not_found;
  if (absent || st.type() == std::filesystem::file_type::regular) return "";
  if (st.type() == std::filesystem::file_type::directory) return "is a directory, not a file";
  if (ec) return "cannot be read (" + ec.message() + ")";
  return "is not a regular file";
}

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string ParseMessage(const nlohmann::json::exception& e) {
  const std::string what = e.what();
  const size_t tag = what.find("] ");
  return tag == std::string::npos ? what : what.substr(tag + 2);
}

// A name beside `file` that nothing has yet, for a copy kept aside.
std::filesystem::path AsidePath(const std::filesystem::path& file) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const std::string base = file.string() + ".corrupt-" + std::to_string(stamp);
  std::filesystem::path aside = base;
  std::error_code ec;
  for (int n = 2; n < 100 && std::filesystem::symlink_status(aside, ec).type() !=
                                 std::filesystem::file_type::not_found;
       ++n)
    aside = base + "-" + std::to_string(n);
  return aside;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

using Value = std::variant<int, float, std::string>;
enum class Read { Ok, WrongType, OutOfRange };

// `kind` is the section's first letter: 'i'nts, 'f'loats or 's'trings.
Read ReadValue(char kind, const nlohmann::json& v, Value& out) {
  constexpr int64_t kIntMin = std::numeric_limits<int>::min();
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  if (kind == 'i') {
    if (v.is_number_unsigned()) {
      if (v.get<uint64_t>() > static_cast<uint64_t>(kIntMax)) return Read::OutOfRange;
    } else if (v.is_number_integer()) {
      const int64_t n = v.get<int64_t>();
      if (n < kIntMin || n > kIntMax) return Read::OutOfRange;
    } else if (v.is_number_float()) {
      // A whole number too large for the JSON reader's integers, such as 1e12.
      const double d = v.get<double>();
      const bool whole = std::isfinite(d) && std::trunc(d) == d;
      return whole && (d < kIntMin || d > kIntMax) ? Read::OutOfRange : Read::WrongType;
    } else {
      return Read::WrongType;
    }
    out = static_cast<int>(v.get<int64_t>());
  } else if (kind == 'f') {
    if (!v.is_number()) return Read::WrongType;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      return Read::OutOfRange;
    out = static_cast<float>(d);
  } else {
    if (!v.is_string()) return Read::WrongType;
    out = v.get<std::string>();
  }
  return Read::Ok;
}

// The section a top-level key names: 'i', 'f' or 's', or 0 for one the game does not know.
char SectionKind(const std::string& key) {
  return key == "ints" ? 'i' : key == "floats" ? 'f' : key == "strings" ? 's' : 0;
}

// ---- Writing ------------------------------------------------------------------------------

// A JSON string, as short as the format allows (UTF-8 as it is). Only valid UTF-8 reaches here.
std::string Quoted(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsUtf8(const std::string& s) {
  try {
    (void)nlohmann::json(s).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// The shortest text that reads back as the same float; always with a point or an exponent, so
// it reads as a number with a fraction and keeps the sign of −0.
std::string FloatText(float f) {
  // The fewest significant digits that read back as f the way the store reads (through double,
  // refusing what lies beyond the float range, as the largest float's shortest digits do); the
  // web's C++ library has no std::to_chars for floats. 17 digits give the double exactly.
  char buf[40];
  for (int digits = 1; digits <= 17; digits = digits < 9 ? digits + 1 : 17) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    const double back = std::strtod(buf, nullptr);
    if ((static_cast<float>(back) == f && std::fabs(back) <= std::numeric_limits<float>::max()) ||
        digits == 17)
      break;
  }
  std::string text = buf;
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string EntryText(const std::string& key, int v) {
  return Quoted(key) + ":" + std::to_string(v);
}
std::string EntryText(const std::string& key, float v) {
  return Quoted(key) + ":" + FloatText(v);
}
std::string EntryText(const std::string& key, const std::string& v) {
  return Quoted(key) + ":" + Quoted(v);
}

template <class Map>
void AppendSection(std::string& out, const char* name, const Map& values) {
  out += std::string("\"") + name + "\":{";
  bool first = true;
  for (const auto& [key, value] : values) {
    if (!first) out += ',';
    first = false;
    out += EntryText(key, value);
  }
  out += '}';
}

// ---- Reading the top level as it is --------------------------------------------------------

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Index just past the JSON string that starts at `at` (a '"').
size_t SkipString(std::string_view t, size_t at) {
  for (++at; at < t.size() && t[at] != '"'; ++at)
    if (t[at] == '\\') ++at;
  return at < t.size() ? at + 1 : t.size();
}

// Index just past the JSON value that starts at `at`.
size_t SkipValue(std::string_view t, size_t at) {
  if (at >= t.size()) return at;
  if (t[at] == '"') return SkipString(t, at);
  if (t[at] == '{' || t[at] == '[') {
    int depth = 0;
    while (at < t.size()) {
      const char c = t[at];
      if (c == '"') {
        at = SkipString(t, at);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      ++at;
      if (depth == 0) break;
    }
    return at;
  }
  while (at < t.size() && !IsSpace(t[at]) && t[at] != ',' && t[at] != '}' && t[at] != ']') ++at;
  return at;
}

struct RawMember {
  std::string_view key;   // the key's string, quotes included
  std::string_view text;  // from the key's opening quote to the end of the value
};

// The members of the top-level object of `t`, which the JSON reader has accepted, as the bytes
// of the file.
std::vector<RawMember> TopLevelMembers(std::string_view t) {
  std::vector<RawMember> members;
  size_t at = t.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // the reader skips a byte-order mark
  auto skipSpace = [&] {
    while (at < t.size() && IsSpace(t[at])) ++at;
  };
  skipSpace();
  if (at >= t.size() || t[at] != '{') return members;
  ++at;
  while (true) {
    skipSpace();
    if (at >= t.size() || t[at] != '"') break;
    const size_t keyStart = at;
    at = SkipString(t, at);
    const size_t keyEnd = at;
    skipSpace();
    if (at >= t.size() || t[at] != ':') break;
    ++at;
    skipSpace();
    at = SkipValue(t, at);
    members.push_back({t.substr(keyStart, keyEnd - keyStart), t.substr(keyStart, at - keyStart)});
    skipSpace();
    if (at >= t.size() || t[at] != ',') break;
    ++at;
  }
  return members;
}

// ---- Reading a file over the cap ------------------------------------------------------------

// Collects the scalar values of the three sections as the reader meets them, and nothing else,
// so memory holds only what may be kept; stops at the first error, keeping what came before.
class SalvageReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<std::pair<char, std::pair<std::string, Value>>> found;
  int dropped = 0;

  bool null() override { return Scalar(nullptr); }
  bool boolean(bool v) override { return Scalar(v); }
  bool number_integer(number_integer_t v) override { return Scalar(v); }
  bool number_unsigned(number_unsigned_t v) override { return Scalar(v); }
  bool number_float(number_float_t v, const string_t&) override { return Scalar(v); }
  bool string(string_t& v) override { return Scalar(std::move(v)); }
  bool binary(binary_t&) override { return Scalar(nullptr); }
  bool start_object(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    if (mDepth == 1) mSection = SectionKind(k);  // a key at depth 1: the top is an object
    if (mDepth == 2) mKey = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
    return false;
  }

 private:
  bool InSection() const { return mDepth == 2 && mSection && mSectionIsObject; }
  bool Open(bool object) {
    if (mDepth == 1) mSectionIsObject = object;
    if (InSection() || (mDepth == 1 && mSection && !object)) ++dropped;  // the wrong type
    ++mDepth;
    return true;
  }
  bool Close() {
    --mDepth;
    return true;
  }
  bool Scalar(nlohmann::json v) {
    if (mDepth == 1 && mSection) ++dropped;  // a section that is not an object
    if (!InSection()) return true;
    Value value;
    if (ReadValue(mSection, v, value) == Read::Ok)
      found.push_back({mSection, {mKey, std::move(value)}});
    else
      ++dropped;
    return true;
  }

  int mDepth = 0;     // containers open
  char mSection = 0;  // of the top-level key being read
  bool mSectionIsObject = false;
  std::string mKey;
};

// The first `maxBytes` of a regular file of `size` bytes, or nothing when it cannot be read.
std::optional<std::string> ReadPrefix(const std::filesystem::path& file, std::uintmax_t size,
                                      std::uintmax_t maxBytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<size_t>(std::min(size, maxBytes)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// Removes entries of `map`, the longest first, until `size` (the file's length) is at most
// `maxBytes`; returns how many it removed.
template <class Map>
int Shrink(Map& map, size_t& size, std::uintmax_t maxBytes) {
  if (size <= maxBytes) return 0;
  std::vector<std::pair<size_t, std::string>> bySize;
  for (const auto& [key, value] : map) bySize.push_back({EntryText(key, value).size() + 1, key});
  std::sort(bySize.begin(), bySize.end(), std::greater<>());
  int removed = 0;
  for (const auto& [bytes, key] : bySize) {
    if (size <= maxBytes) break;
    size -= std::min(size, bytes);
    map.erase(key);
    ++removed;
  }
  return removed;
}

}  // namespace

int Store::GetInt(const std::string& key, int defaultValue) const {
  return Find(mInts, key, defaultValue);
}

float Store::GetFloat(const std::string& key, float defaultValue) const {
  return Find(mFloats, key, defaultValue);
}

std::string Store::GetString(const std::string& key, const std::string& defaultValue) const {
  return Find(mStrings, key, defaultValue);
}

bool Store::Writable(const std::string& key, const std::string* value) const {
  if (!IsUtf8(key)) {
    mLog.Error("STORE: not keeping a value under a key that is not UTF-8");
    return false;
  }
  if (value && !IsUtf8(*value)) {
    mLog.Error("STORE: not keeping the string of " + key + ": it is not UTF-8");
    return false;
  }
  return true;
}

void Store::SetInt(const std::string& key, int value) {
  if (Writable(key, nullptr)) mInts[key] = value;
}

void Store::SetFloat(const std::string& key, float value) {
  if (!Writable(key, nullptr)) return;
  if (!std::isfinite(value)) {
    mLog.Error("STORE: not keeping the float of " + key + ": " + std::to_string(value) +
               " is not a finite number");
    return;
  }
  mFloats[key] = value;
}

void Store::SetString(const std::string& key, std::string value) {
  if (Writable(key, &value)) mStrings[key] = std::move(value);
}

bool Store::HasKey(const std::string& key) const {
  return mInts.count(key) || mFloats.count(key) || mStrings.count(key);
}

void Store::DeleteKey(const std::string& key) {
  mInts.erase(key);
  mFloats.erase(key);
  mStrings.erase(key);
}

void Store::DeleteAll() {
  mInts.clear();
  mFloats.clear();
  mStrings.clear();
}

void Store::Reload() {
  DeleteAll();
  mOther.clear();
  Load();
}

void Store::Load() {
  if (mFile.empty()) return;
  if (const int removed = RemoveAbandonedTempFiles(mFile, kAbandonedTempAge))
    mLog.Info("STORE: removed " + std::to_string(removed) + " temp file(s) of interrupted saves");
  bool absent = false;
  std::string problem = EntryProblem(mFile, absent);
  if (absent) return;
  BadKeys bad;
  if (problem.empty()) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(mFile, ec);
    if (!ec && size > kMaxBytes) {
      Salvage(size);
      return;
    }
    std::string why;
    const std::optional<std::string> text = ReadWholeFile(mFile, &why, kMaxBytes);
    if (!text)
      problem = why;
    else
      problem = ReadValues(*text, bad);
  }
  if (!problem.empty()) {
    DeleteAll();
    mOther.clear();
    MoveAside(problem);
  } else if (!bad.wrongType.empty() || !bad.outOfRange.empty()) {
    CopyAside(bad);
  }
}

std::string Store::ReadValues(const std::string& text, BadKeys& bad) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return "is not valid JSON (" + ParseMessage(e) + ")";
  }
  if (!j.is_object()) return "is not a JSON object";
  // {"ints": {k: n}, "floats": {k: x}, "strings": {k: s}}; other sections are kept as they are.
  for (const char* section : {"ints", "floats", "strings"}) {
    const auto sec = j.find(section);
    if (sec == j.end()) continue;
    if (!sec->is_object()) {
      bad.wrongType.push_back(section);
      continue;
    }
    for (auto it = sec->begin(); it != sec->end(); ++it) {
      const std::string key = std::string(section) + "." + it.key();
      Value value;
      switch (ReadValue(section[0], it.value(), value)) {
        case Read::Ok:
          if (const int* i = std::get_if<int>(&value))
            mInts[it.key()] = *i;
          else if (const float* f = std::get_if<float>(&value))
            mFloats[it.key()] = *f;
          else
            mStrings[it.key()] = std::move(std::get<std::string>(value));
          break;
        case Read::WrongType:
          bad.wrongType.push_back(key);
          break;
        case Read::OutOfRange:
          bad.outOfRange.push_back(key);
          break;
      }
    }
  }
  // The other sections, as the bytes of the file; a key given twice keeps its last value, as
  // the reader above does.
  for (const RawMember& m : TopLevelMembers(text)) {
    const std::string key = nlohmann::json::parse(m.key).get<std::string>();
    if (SectionKind(key)) continue;
    OtherSection* same = nullptr;
    for (OtherSection& o : mOther)
      if (o.key == key) same = &o;
    if (same)
      same->text = std::string(m.text);
    else
      mOther.push_back({key, std::string(m.text)});
  }
  return "";
}

void Store::Salvage(std::uintmax_t size) {
  SalvageReader reader;
  // The game's cap on whole-file reads bounds the memory; a file longer is read that far.
  if (const std::optional<std::string> text = ReadPrefix(mFile, size, kMaxReadBytes)) {
    try {
      nlohmann::json::sax_parse(*text, &reader);
    } catch (const nlohmann::json::exception&) {
      // Nothing more can be read; what came before is kept.
    }
  }
  // The last of a key read twice wins, as for a file under the cap.
  for (auto& [kind, entry] : reader.found) {
    if (kind == 'i') mInts[entry.first] = std::get<int>(entry.second);
    if (kind == 'f') mFloats[entry.first] = std::get<float>(entry.second);
    if (kind == 's') mStrings[entry.first] = std::move(std::get<std::string>(entry.second));
  }
  // Keep what fits in one store: the longest strings go first, the integers (progress and
  // consent) last.
  int dropped = reader.dropped;
  size_t bytes = Text().size();
  dropped += Shrink(mStrings, bytes, kMaxBytes);
  dropped += Shrink(mFloats, bytes, kMaxBytes);
  dropped += Shrink(mInts, bytes, kMaxBytes);
  while (Text().size() > kMaxBytes) {  // the count above leaves out a comma here and there
    bytes = kMaxBytes + 1;
    dropped += Shrink(mStrings, bytes, kMaxBytes) + Shrink(mFloats, bytes, kMaxBytes) +
               Shrink(mInts, bytes, kMaxBytes);
  }

  const std::filesystem::path aside = AsidePath(mFile);
  std::error_code ec;
  std::filesystem::rename(mFile, aside, ec);
  const size_t kept = mInts.size() + mFloats.size() + mStrings.size();
  mLog.Error("STORE: " + mFile.string() + " is larger than 1 MiB; keeping the " +
             std::to_string(kept) + " value(s) read from it" +
             (dropped ? " (" + std::to_string(dropped) + " could not be kept)" : "") +
             (ec ? " (could not move it aside: " + ec.message() + ")"
                 : ", the file as it was is kept as " + aside.string()));
  // Written at once, so the next launch finds them even if nothing is saved before it.
  if (!ec && kept) Save();
}

// Nothing in the file can be trusted: it is moved aside whole (a folder or link too, as it is:
// a rename in the same folder loses nothing) and the store starts from defaults.
void Store::MoveAside(const std::string& problem) {
  const std::filesystem::path aside = AsidePath(mFile);
  std::error_code ec;
  std::filesystem::rename(mFile, aside, ec);
  mLog.Error("STORE: " + mFile.string() + " " + problem + "; starting from defaults" +
             (ec ? " (could not move it aside: " + ec.message() + ")"
                 : ", it is kept as " + aside.string()));
}

// Every good value is kept; the bad ones take their defaults. A copy of the file as it was is
// kept, since the next save no longer holds the bad values.
void Store::CopyAside(const BadKeys& bad) {
  const std::filesystem::path aside = AsidePath(mFile);
  std::error_code ec;
  std::filesystem::copy_file(mFile, aside, ec);
  std::string what;
  if (!bad.wrongType.empty()) what = "wrong type for " + Joined(bad.wrongType);
  if (!bad.outOfRange.empty())
    what += (what.empty() ? "" : "; ") + std::string("out of range for ") + Joined(bad.outOfRange);
  mLog.Error("STORE: " + mFile.string() + ": " + what + "; those keys take their defaults" +
             (ec ? " (could not copy the file aside: " + ec.message() + ")"
                 : ", the file as it was is kept as " + aside.string()));
}

// One line, without spaces: the three sections, then the others as they were read.
std::string Store::Text() const {
  std::string out = "{";
  AppendSection(out, "ints", mInts);
  out += ',';
  AppendSection(out, "floats", mFloats);
  out += ',';
  AppendSection(out, "strings", mStrings);
  for (const OtherSection& o : mOther) out += "," + o.text;
  out += "}\n";
  return out;
}

bool Store::Save(WriteFault fault) {
  if (mFile.empty()) return true;
  const std::string text = Text();
  if (text.size() > kMaxBytes) {
    mLog.Error("STORE: not saving " + mFile.string() + ": it would be " +
               std::to_string(text.size()) +
               " bytes, more than the 1 MiB a store may hold; the file keeps its last save");
    return false;
  }
  std::string error;
  if (WriteFileAtomically(mFile, text, fault, &error)) {
    if (mAfterSave) mAfterSave();
    return true;
  }
  mLog.Error("STORE: could not write " + mFile.string() + ": " + error);
  return false;
}
