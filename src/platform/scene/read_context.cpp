// Reading authored values: the errors and context of one file being read, and each kind of
// field value (numbers, vectors, colours, names of assets, references to objects).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/core/files.h"
#include "platform/scene/limits.h"
#include "platform/scene/loader.h"

using nlohmann::json;

// ---- Errors and context ---------------------------------------------------------------------

std::string LoadError::ToString() const {
  // Gives, for example, scenes/a.json: objects[0].layer (object "Door"): message. An empty path or
  // context is left out together with its punctuation.
  std::string s = file;
  if (!path.empty()) s += ": " + path;
  if (!context.empty()) s += " (" + context + ")";
  return s + ": " + message;
}

std::string FormatErrors(const std::vector<LoadError>& errors) {
  std::string out;
  for (const LoadError& e : errors) {
    if (!out.empty()) out += "\n";
    out += e.ToString();
  }
  return out;
}

// Joins the scopes open at this moment: "objects", "[0]" and "layer" give objects[0].layer, since
// a segment starting with a bracket takes no dot.
std::string ReadContext::path() const {
  std::string p;
  for (const std::string& seg : mPath) {
    if (!p.empty() && seg.front() != '[') p += '.';
    p += seg;
  }
  return p;
}

void ReadContext::Error(std::string message) {
  ErrorAt(path(), mContext, std::move(message));
}

// Serves errors found later than their cause: a fixup or the spawn count passes the path and
// context it saved earlier. The file is still this context's own.
void ReadContext::ErrorAt(std::string path, std::string context, std::string message) {
  Add({mFile, std::move(path), std::move(context), std::move(message)});
}

// An error keeps the file it came with, so a template's mistakes name the template, but it counts
// towards this context's limit.
void ReadContext::AddErrors(const std::vector<LoadError>& errors) {
  for (const LoadError& e : errors) Add(e);
}

void ReadContext::Add(LoadError error) {
  // The list ends at 51 entries, 50 errors and the closing notice. The notice itself takes the
  // size past the limit, so it is added once and later errors are dropped.
  if (mErrors.size() > kMaxErrorsPerFile) return;
  if (mErrors.size() == kMaxErrorsPerFile) {
    mErrors.push_back(
        {mFile, "", "",
         "more errors; only the first " + std::to_string(kMaxErrorsPerFile) + " are shown"});
    return;
  }
  mErrors.push_back(std::move(error));
}

static const char* JsonKind(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::number_float:
      return "a fractional number";
    default:
      return "a number";
  }
}

void ReadContext::Expected(std::string_view what, const json& got) {
  Error("expected " + std::string(what) + ", got " + JsonKind(got));
}

static std::string FormatNumber(double v) {
  // Ten significant digits take at most 17 characters, as in -1.797693135e+308, so the text is not
  // cut off.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

void ReadContext::OutOfRange(std::string_view what, const json& got, double min, double max) {
  Error("out of range: " + got.dump() + " (expected " + std::string(what) + " from " +
        FormatNumber(min) + " to " + FormatNumber(max) + ")");
}

void ReadContext::Defer(std::function<void(ReadContext&)> fixup) {
  mFixups.push_back(std::move(fixup));
}

void ReadContext::RunFixups() {
  // Moved out first, so a fixup that defers another adds to mFixups and not to the vector being
  // walked; the new one waits for the next RunFixups. A moved-from vector has unspecified content,
  // hence the clear.
  auto fixups = std::move(mFixups);
  mFixups.clear();
  for (auto& f : fixups) f(*this);
}

// ---- Values ---------------------------------------------------------------------------------

void ReadValue(const json& j, bool& out, ReadContext& ctx) {
  // A refused value leaves out untouched, so the field keeps what it held; the number and string
  // readers below do the same.
  if (!j.is_boolean()) return ctx.Expected("true or false", j);
  out = j.get<bool>();
}

void ReadValue(const json& j, int& out, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Expected("a whole number", j);
  // Every JSON number converts to a double; the range test below rejects the ones too large
  // to be exact there, and a double holds every 32-bit whole number exactly.
  const double d = j.get<double>();
  // 3.0 passes as a whole number, 3.5 does not. A value that is not finite goes on to the range
  // test, which refuses it.
  if (j.is_number_float() && std::isfinite(d) && d != std::trunc(d))
    return ctx.Expected("a whole number", j);
  // The field's range is narrowed to what an int can hold, since converting a double beyond that
  // is undefined: 3000000000 is refused above 2147483647 even where the field allows more.
  const double min = std::max(ctx.range().min, double{std::numeric_limits<int>::min()});
  const double max = std::min(ctx.range().max, double{std::numeric_limits<int>::max()});
  // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
  if (!(d >= min && d <= max)) return ctx.OutOfRange("a whole number", j, min, max);
  out = static_cast<int>(d);
}

void ReadValue(const json& j, float& out, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Expected("a number", j);
  const double d = j.get<double>();
  // The lower bound is the negated maximum because numeric_limits::min() for float is the smallest
  // positive normal value. 1e39 is refused before the conversion.
  const double min = std::max(ctx.range().min, double{-std::numeric_limits<float>::max()});
  const double max = std::min(ctx.range().max, double{std::numeric_limits<float>::max()});
  if (!(d >= min && d <= max)) return ctx.OutOfRange("a number", j, min, max);
  out = static_cast<float>(d);
}

void ReadValue(const json& j, std::string& out, ReadContext& ctx) {
  if (!j.is_string()) return ctx.Expected("a string", j);
  out = j.get<std::string>();
}

/// An array of `minCount` to `maxCount` numbers into `out`, each held to the context's range;
/// anything else is an error "expected <what>".
static bool ReadNumbers(const json& j, float* out, size_t minCount, size_t maxCount,
                        std::string_view what, ReadContext& ctx) {
  bool numbers = j.is_array() && j.size() >= minCount && j.size() <= maxCount;
  // Elements are looked at only if the array test passed. Stopping at the first that is not a
  // number gives one error for the whole value.
  for (size_t i = 0; numbers && i < j.size(); ++i) numbers = j[i].is_number();
  if (!numbers) {
    ctx.Expected(what, j);
    return false;
  }
  const size_t errors = ctx.errors().size();
  for (size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
    ReadValue(j[i], out[i], ctx);
  }
  return ctx.errors().size() == errors;
}

void ReadValue(const json& j, Vector2& out, ReadContext& ctx) {
  float v[2];
  if (ReadNumbers(j, v, 2, 2, "[x, y]", ctx)) out = {v[0], v[1]};
}

void ReadValue(const json& j, Vector3& out, ReadContext& ctx) {
  // An array of two numbers leaves z at 0.
  float v[3] = {0, 0, 0};
  if (ReadNumbers(j, v, 2, 3, "[x, y] or [x, y, z]", ctx)) out = {v[0], v[1], v[2]};
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ReadValue(const json& j, Color& out, ReadContext& ctx) {
  if (j.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        // Pairs start behind the '#'. "#ff8000" gives 255, 128 and 0, stored as 1, about 0.502 and
        // 0; alpha keeps its 1 unless there is a fourth pair.
        const int hi = HexDigit(s[i + 1]), lo = s.size() > i + 2 ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
          ok = false;
        else
          c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return;
      }
    }
    return ctx.Error("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got \"" + s +
                     "\"");
  }
  float v[4] = {1, 1, 1, 1};
  // Array components are fractions, so [255, 0, 0] is out of range although "#ff0000" is accepted.
  ReadContext::RangeScope r(ctx, {0.0, 1.0});  // the components of a colour
  if (ReadNumbers(j, v, 3, 4, "a colour [r, g, b] or [r, g, b, a]", ctx))
    out = {v[0], v[1], v[2], v[3]};
}

// Tests the text of the name alone, without looking at the disk. "ui/button" passes; "../x", "/x"
// and "a//b" fail because a part is empty or is "..".
bool IsNameInsideAssets(std::string_view name) {
  if (name.empty() || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  // Running up to and including the size lets a trailing slash produce a last, empty part: for
  // "a/" begin reaches 2, the size, and the name is refused.
  for (size_t begin = 0; begin <= name.size();) {
    const size_t end = std::min(name.find('/', begin), name.size());
    const std::string_view part = name.substr(begin, end - begin);
    if (part.empty() || part == "." || part == "..") return false;
    begin = end + 1;
  }
  return true;
}

/// "kind:Name" references to assets; null leaves the field empty.
static bool AssetName(const json& j, std::string_view kind, std::string& name, ReadContext& ctx) {
  // False stands for null as well as for an error, and the callers then return without touching
  // their field. A bare "prefab:" has no name and is refused.
  const std::string prefix = std::string(kind) + ":";
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s.rfind(prefix, 0) == 0 && s.size() > prefix.size()) {
      name = s.substr(prefix.size());
      if (IsNameInsideAssets(name)) return true;
      ctx.Error("\"" + s + "\" names a file outside the assets folder");
      return false;
    }
  }
  if (!j.is_null()) ctx.Expected("a reference \"" + prefix + "Name\"", j);
  return false;
}

/// The error for a reference whose asset did not load: a file that is missing, or one that is
/// broken (its own errors are logged when it is first read).
static void AssetNotLoaded(ReadContext& ctx, std::string_view what, const std::string& name,
                           const std::string& file) {
  if (std::filesystem::exists(ctx.assets().root() / file))
    ctx.Error(std::string(what) + " \"" + name + "\" could not be loaded (" + file +
              " has errors)");
  else
    ctx.Error(std::string(what) + " \"" + name + "\" not found (" + file + ")");
}

void ReadValue(const json& j, std::shared_ptr<const Prefab>& out, ReadContext& ctx) {
  std::string name;
  if (!AssetName(j, "prefab", name, ctx)) return;
  out = ctx.assets().GetPrefab(name);
  if (!out) AssetNotLoaded(ctx, "template", name, "prefabs/" + name + ".json");
}

void ReadValue(const json& j, std::shared_ptr<Material>& out, ReadContext& ctx) {
  std::string name;
  if (!AssetName(j, "material", name, ctx)) return;
  out = ctx.assets().GetMaterial(name);
  if (!out) AssetNotLoaded(ctx, "material", name, "materials/" + name + ".json");
}

void ReadValue(const json& j, std::shared_ptr<const Sprite>& out, ReadContext& ctx) {
  std::string name;
  if (!AssetName(j, "sprite", name, ctx)) return;
  out = ctx.assets().GetSprite(name);
  if (!out) AssetNotLoaded(ctx, "sprite", name, "sprites/" + name + ".json");
}

bool ReadArraySize(const json& j, ReadContext& ctx, size_t& size) {
  if (!j.is_array()) {
    ctx.Expected("an array", j);
    return false;
  }
  if (j.size() > ctx.maxElements()) {
    ctx.Error("more than " + std::to_string(ctx.maxElements()) + " elements");
    return false;
  }
  size = j.size();
  return true;
}

// The index must be below the size ReadArraySize gave, because indexing a const json array is not
// bounds-checked.
const json& ArrayElement(const json& j, size_t i) {
  return j[i];
}

void ReadObjectRef(const json& j, ReadContext& ctx, std::function<bool(GameObject&)> assign,
                   std::string_view typeName) {
  if (j.is_null()) return;
  if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '#')
    return ctx.Expected("a reference \"#id\"", j);
  const std::string id = j.get<std::string>().substr(1);
  // The target may not be built yet, so the lookup waits for RunFixups on the same context. The
  // fixup holds its own copies, because path and context change as reading goes on and typeName is
  // only a view.
  ctx.Defer([id, assign = std::move(assign), type = std::string(typeName), path = ctx.path(),
             context = ctx.context()](ReadContext& c) {
    auto it = c.ids().find(id);
    if (it == c.ids().end()) {
      c.ErrorAt(path, context, "no object with id \"" + id + "\" in this file");
      return;
    }
    if (!assign(*it->second))
      c.ErrorAt(path, context,
                "object \"" + it->second->name() + "\" (#" + id + ") has no " + type);
  });
}

void ReadValue(const json& j, GameObject*& out, ReadContext& ctx) {
  // The address is kept until RunFixups, so out must not move before then: a list that holds it,
  // for example, may not reallocate after the element is read.
  GameObject** slot = &out;
  ReadObjectRef(
      j, ctx,
      [slot](GameObject& target) {
        *slot = &target;
        // Any object will do, so this cannot fail and the type name "object" never reaches a
        // message.
        return true;
      },
      "object");
}

std::string ComponentTypeName(const ComponentRegistry& registry, std::type_index type) {
  std::string name = registry.NameOf(type);
  // A type without a registered name gets a general phrase, so the text can still complete "has no
  // ..." in ReadObjectRef's message.
  return name.empty() ? std::string("component of the expected type") : name + " component";
}
