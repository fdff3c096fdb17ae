/*
 * Turns names into loaded content. Text read from under the root folder goes through a
 * depth-limited JSON builder, and the document is then kept as it is, handed key by key to a field
 * reader, or made into a typed object. The by-name getters share one pattern: look in the map,
 * store null under the name, load, and replace the null only on success, so a failed name is
 * answered from the map without going to the disk again. Material property ids come from one
 * process-wide list that outlives every `Assets`.
 */
#include "platform/scene/assets.h"

#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/scene/limits.h"
#include "platform/scene/loader.h"

// ---- Shader property ids --------------------------------------------------------------------

namespace {
// Being local to the function, the list is built on first use, so ids can be asked for during
// static initialisation. A name's index is its id, so names may only be appended, never removed or
// reordered.
std::vector<std::string>& PropertyNames() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

// On an empty list "_A" gets 0 and "_B" gets 1, and asking for "_A" again finds 0. Ids follow the
// order of first request, so they may differ between runs and must not be stored in files.
int Shader::PropertyToID(std::string_view name) {
  auto& names = PropertyNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  names.emplace_back(name);
  return static_cast<int>(names.size() - 1);
}

// The reference points into the growing list: copy the name if it must outlast a later
// PropertyToID, which may move the strings. An id that was never handed out gives the empty
// string.
const std::string& Shader::PropertyName(int id) {
  static const std::string none;
  auto& names = PropertyNames();
  return id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<size_t>(id)] : none;
}

// Setting an equal value leaves the version alone, so repeating it every frame causes no new
// upload. The first set of a property counts as a change even when the value is 0.
void Material::SetFloat(int id, float value) {
  auto it = mFloats.find(id);
  if (it != mFloats.end() && it->second == value) return;
  mFloats[id] = value;
  ++mVersion;
}

// A property that was never set reads as 0, just like one set to 0; HasFloat tells them apart.
float Material::GetFloat(int id) const {
  auto it = mFloats.find(id);
  return it == mFloats.end() ? 0.0f : it->second;
}

// ---- Assets ---------------------------------------------------------------------------------

Assets::Assets(std::filesystem::path root, Log& log, ComponentRegistry& registry)
    : mRoot(std::move(root)), mLog(log), mRegistry(registry) {}

// Defined here because destroying the map of owned resources needs the complete Object type, which
// the header only declares.
Assets::~Assets() = default;

void Assets::SetMemoryFile(const std::string& name, std::string text) {
  mMemoryFiles[name] = std::move(text);
}

// The pointer survives the adding of other names, since the map does not move its elements, but
// the text behind it changes when the same name is set again.
const std::string* Assets::MemoryFile(const std::string& name) const {
  auto it = mMemoryFiles.find(name);
  return it == mMemoryFiles.end() ? nullptr : &it->second;
}

// Goes straight to the disk: texts held by SetMemoryFile are not looked at, so a caller that wants
// those must ask MemoryFile first.
std::optional<std::string> Assets::ReadText(const std::string& relativePath) {
  std::string why;
  auto text = ReadWholeFile(mRoot / relativePath, &why, kMaxContentFileBytes);
  if (!text) mLog.Error("LOAD: " + relativePath + ": " + why);
  return text;
}

namespace {

using nlohmann::json;

/// Line and column (from 1) of byte `offset` in `text`.
std::string LineAndColumn(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

/// Where the bracket that opens level `depth + 1` of nesting stands (outside strings).
size_t OffsetBeyondDepth(const std::string& text, size_t depth) {
  // The parser's start events carry no position, so the text is scanned again to find the bracket.
  // With depth 2, "[[[" returns offset 2, where the level reaches 3.
  size_t level = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string and expose brackets inside
      // it to the count.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++level > depth) return i;
    } else if ((c == ']' || c == '}') && level > 0) {
      --level;
    }
  }
  return text.size();
}

/// Builds the document from the parser's events, as nlohmann's own builder does, but stops at
/// a nesting depth and keeps the position of every parse error, number overflow included (the
/// library's builder throws those without one).
class DocumentBuilder : public nlohmann::json_sax<json> {
 public:
  explicit DocumentBuilder(json& root) : mRoot(root) {}

  bool null() override { return Add(json()); }
  bool boolean(bool v) override { return Add(v); }
  bool number_integer(number_integer_t v) override { return Add(v); }
  bool number_unsigned(number_unsigned_t v) override { return Add(v); }
  bool number_float(number_float_t v, const string_t&) override { return Add(v); }
  bool string(string_t& v) override { return Add(std::move(v)); }
  bool binary(binary_t& v) override { return Add(json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  // One key is enough for all levels: Insert uses it when a nested container opens, before that
  // container's own keys overwrite it.
  bool key(string_t& k) override {
    mKey = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) override {
    // The parser has read up to and including the character it stopped at (for a number
    // overflow, the number's last one): point at that character, or at the number's first.
    mErrorOffset = position > 0 ? position - 1 : 0;
    // 406 is the library's id for number overflow. For "[1e999]" the position is 6 and the token
    // has 5 characters, so the offset is 1, the number's first digit.
    if (e.id == 406) {
      mErrorOffset = position >= token.size() ? position - token.size() : 0;
      mError = "number " + token + " is out of range";
    } else {
      mError = e.what();
      // Drops the library's prefix with its exception id and position, since ParseJson puts its
      // own line and column in front.
      if (auto p = mError.find("syntax error"); p != std::string::npos) mError = mError.substr(p);
      mError = "invalid JSON (" + mError + ")";
    }
    // Returning false makes sax_parse end with false instead of throwing.
    return false;
  }

  bool tooDeep() const { return mTooDeep; }
  const std::string& error() const { return mError; }
  size_t errorOffset() const { return mErrorOffset; }

 private:
  bool Add(json v) {
    Insert(std::move(v));
    return true;
  }
  // Returns where the value now lives, so Open can keep filling it in place. The addresses in
  // mOpen stay good because only the innermost container grows: an outer array cannot reallocate
  // until the child inside it has been closed.
  json* Insert(json&& v) {
    if (mOpen.empty()) {
      mRoot = std::move(v);
      return &mRoot;
    }
    json& parent = *mOpen.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    // A repeated key overwrites the earlier value: {"a": 1, "a": 2} ends with a = 2.
    json& slot = parent[mKey];
    slot = std::move(v);
    return &slot;
  }
  bool Open(json container) {
    // The size counts containers already open, so exactly kMaxJsonDepth levels are accepted and
    // the next is refused before it is stored.
    if (mOpen.size() >= kMaxJsonDepth) {
      mTooDeep = true;
      return false;
    }
    mOpen.push_back(Insert(std::move(container)));
    return true;
  }
  bool Close() {
    // Nothing needs storing here: the container was put into its parent when it opened.
    mOpen.pop_back();
    return true;
  }

  json& mRoot;
  std::vector<json*> mOpen;  // the arrays and objects being filled, outermost first
  std::string mKey;
  bool mTooDeep = false;
  std::string mError;
  size_t mErrorOffset = 0;
};

}  // namespace

std::shared_ptr<const nlohmann::json> Assets::ParseJson(const std::string& text,
                                                        std::string& error) {
  // Text that did not come through ReadText (a test, a fuzzer) is held to the same cap.
  static_assert(kMaxContentFileBytes % (1u << 20) == 0);
  // The assertion above keeps the cap a whole number of MiB, so the shift by 20 in the message
  // loses nothing.
  if (text.size() > kMaxContentFileBytes) {
    error = "is larger than " + std::to_string(kMaxContentFileBytes >> 20) + " MiB";
    return nullptr;
  }
  auto doc = std::make_shared<json>();
  DocumentBuilder builder(*doc);
  bool ok = false;
  try {
    ok = json::sax_parse(text, &builder);
  } catch (const json::exception& e) {
    // The builder takes every error the parser reports; this is for any it would not.
    error = std::string("invalid JSON (") + e.what() + ")";
    return nullptr;
  }
  if (ok) return doc;
  // Tested first because a stop at the depth limit is no parse error: the builder's own message
  // and offset are still unset.
  if (builder.tooDeep()) {
    error = LineAndColumn(text, OffsetBeyondDepth(text, kMaxJsonDepth)) +
            ": arrays and objects nested more than " + std::to_string(kMaxJsonDepth) + " deep";
  } else {
    error = LineAndColumn(text, builder.errorOffset()) + ": " + builder.error();
  }
  return nullptr;
}

// ReadText has already logged a failed read, so only parse errors are logged here. Nothing is
// cached at this level: each call reads the file again.
std::shared_ptr<const nlohmann::json> Assets::ReadJson(const std::string& relativePath) {
  auto text = ReadText(relativePath);
  if (!text) return nullptr;
  std::string error;
  auto doc = ParseJson(*text, error);
  if (!doc) mLog.Error("LOAD: " + relativePath + ": " + error);
  return doc;
}

// The assets folder wins when a relative path exists both there and under the working directory. A
// path found in neither comes back unchanged.
std::filesystem::path Assets::Resolve(const std::string& path) const {
  const std::filesystem::path p(path);
  if (p.is_absolute()) return p;
  if (std::filesystem::exists(mRoot / p)) return mRoot / p;
  return p;
}

// Use `scenes` only when this returns true: after an error it may hold just the entries before the
// bad one.
bool Assets::LoadBuildFile(std::vector<std::string>& scenes) {
  auto doc = ReadJson("build.json");
  if (!doc) return false;
  const auto& j = *doc;
  // The document is const, and [] on a const object requires the key to exist, so contains has to
  // come first.
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    mLog.Error("LOAD: build.json: scenes: expected an array of scene paths");
    return false;
  }
  scenes.clear();
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    if (!j["scenes"][i].is_string()) {
      mLog.Error("LOAD: build.json: scenes[" + std::to_string(i) + "]: expected a string");
      return false;
    }
    // The build's scenes are files of the assets folder, named as templates are.
    if (!IsNameInsideAssets(j["scenes"][i].get<std::string>())) {
      mLog.Error("LOAD: build.json: scenes[" + std::to_string(i) + "]: \"" +
                 j["scenes"][i].get<std::string>() + "\" names a file outside the assets folder");
      return false;
    }
    scenes.push_back(j["scenes"][i].get<std::string>());
  }
  // Layers are optional; without them the names already set stay in force, "Default" to begin
  // with.
  if (j.contains("layers")) {
    if (!j["layers"].is_array()) {
      mLog.Error("LOAD: build.json: layers: expected an array of names");
      return false;
    }
    // Layers are bits of a 32-bit mask.
    if (j["layers"].size() > 32) {
      mLog.Error("LOAD: build.json: layers: more than 32 layers");
      return false;
    }
    // Gathered aside and moved in at the end, so a bad entry leaves the current layer names
    // untouched.
    std::vector<std::string> layers;
    for (size_t i = 0; i < j["layers"].size(); ++i) {
      if (!j["layers"][i].is_string()) {
        mLog.Error("LOAD: build.json: layers[" + std::to_string(i) + "]: expected a string");
        return false;
      }
      layers.push_back(j["layers"][i].get<std::string>());
    }
    mLayers = std::move(layers);
  }
  return true;
}

// The index is the layer number; if a name is listed twice, the first one is found.
int Assets::NameToLayer(std::string_view name) const {
  for (size_t i = 0; i < mLayers.size(); ++i)
    if (mLayers[i] == name) return static_cast<int>(i);
  return -1;
}

// Any number outside the list, NameToLayer's -1 included, gives the empty string.
const std::string& Assets::LayerToName(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < static_cast<int>(mLayers.size())
             ? mLayers[static_cast<size_t>(layer)]
             : none;
}

// Checks only that the document is an object; errors inside the description do not show up here.
// The template shares ownership of the document.
std::shared_ptr<const Prefab> Assets::GetPrefab(const std::string& name) {
  if (auto it = mPrefabs.find(name); it != mPrefabs.end()) return it->second;
  mPrefabs.emplace(name, nullptr);  // until it loads: a failure is reported once
  const std::string file = "prefabs/" + name + ".json";
  if (!std::filesystem::exists(mRoot / file)) return nullptr;  // the caller says who asked
  // A broken file is reported once: later references find it failed in the cache.
  auto doc = ReadJson(file);
  if (!doc || !doc->is_object()) {
    if (doc) mLog.Error("LOAD: " + file + ": expected an object description");
    mPrefabs[name] = nullptr;
    return nullptr;
  }
  auto prefab = std::make_shared<const Prefab>(name, file, doc);
  mPrefabs[name] = prefab;
  return prefab;
}

// Goes on to the next key after an error, so one log entry can report several faults of a file.
// The result is false if there was any error at all.
bool Assets::ReadFieldsFile(
    const std::string& file, const char* knownFields,
    const std::function<bool(const std::string&, const nlohmann::json&, ReadContext&)>& readField) {
  auto doc = ReadJson(file);
  if (!doc) return false;
  ReadContext ctx(file, *this, mRegistry);
  if (!doc->is_object()) {
    ctx.Expected("an object", *doc);
  } else {
    for (auto it = doc->begin(); it != doc->end(); ++it) {
      // Must live until the unknown-field error below is added, so that the error's path includes
      // the key.
      ReadContext::Scope s(ctx, it.key());
      if (!readField(it.key(), it.value(), ctx))
        ctx.Error(std::string("unknown field (expected ") + knownFields + ")");
    }
  }
  if (ctx.ok()) return true;
  mLog.Error("LOAD: " + FormatErrors(ctx.errors()));
  return false;
}

// Everyone asking for a name shares one mutable material, so a SetFloat through one holder is seen
// by all.
std::shared_ptr<Material> Assets::GetMaterial(const std::string& name) {
  if (auto it = mMaterials.find(name); it != mMaterials.end()) return it->second;
  mMaterials.emplace(name, nullptr);  // until it loads: a failure is reported once
  const std::string file = "materials/" + name + ".json";
  if (!std::filesystem::exists(mRoot / file)) return nullptr;
  auto m = std::make_shared<Material>();
  m->name = name;
  const bool ok =
      ReadFieldsFile(file, "shader, color or floats",
                     [&](const std::string& key, const nlohmann::json& v, ReadContext& ctx) {
                       if (key == "shader")
                         ReadValue(v, m->shader, ctx);
                       else if (key == "color")
                         ReadValue(v, m->color, ctx);
                       else if (key != "floats")
                         return false;
                       else if (!v.is_object())
                         ctx.Expected("an object of named numbers", v);
                       else {
                         // Each name is turned into a property id by SetFloat. One bad number does
                         // not stop the loop, but its error discards the whole material
                         // afterwards.
                         for (auto f = v.begin(); f != v.end(); ++f) {
                           ReadContext::Scope sf(ctx, f.key());
                           float value = 0.0f;
                           ReadValue(f.value(), value, ctx);
                           m->SetFloat(f.key(), value);
                         }
                       }
                       return true;
                     });
  if (!ok) m = nullptr;  // reported once, cached as failed
  mMaterials[name] = m;
  return m;
}

// Filled while still mutable and handed out as const. Fields the file omits keep the struct's
// defaults: a circle of size 1 by 1.
std::shared_ptr<const Sprite> Assets::GetSprite(const std::string& name) {
  if (auto it = mSprites.find(name); it != mSprites.end()) return it->second;
  mSprites.emplace(name, nullptr);  // until it loads: a failure is reported once
  const std::string file = "sprites/" + name + ".json";
  if (!std::filesystem::exists(mRoot / file)) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  const bool ok =
      ReadFieldsFile(file, "shape, color or size",
                     [&](const std::string& key, const nlohmann::json& v, ReadContext& ctx) {
                       if (key == "shape")
                         ReadValue(v, sprite->shape, ctx);
                       else if (key == "color")
                         ReadValue(v, sprite->color, ctx);
                       else if (key == "size")
                         ReadValue(v, sprite->size, ctx);
                       else
                         return false;
                       return true;
                     });
  if (!ok) sprite = nullptr;  // reported once, cached as failed
  mSprites[name] = sprite;
  return sprite;
}

// The pointer is owned by the map, which drops no entry, so it is valid as long as these assets
// live. While the fields are being read the name maps to null, so a nested request for it returns
// null instead of recursing.
Object* Assets::LoadResource(const std::string& name) {
  if (auto it = mResources.find(name); it != mResources.end()) return it->second.get();
  mResources.emplace(name, nullptr);  // until it loads: a failure is reported once
  const std::string file = "resources/" + name + ".json";
  if (!std::filesystem::exists(mRoot / file)) {
    mLog.Error("LOAD: " + file + ": no such resource");
    return nullptr;
  }
  auto doc = ReadJson(file);
  if (!doc) return nullptr;
  ReadContext ctx(file, *this, mRegistry);
  const TypeInfo* type = nullptr;
  std::unique_ptr<Object> obj = ReadTypedObject(*doc, ObjectKind::Resource, ctx, type);
  // Runs before the error check, because references are resolved here and may add errors of their
  // own.
  if (obj) ctx.RunFixups();
  if (!ctx.ok()) {
    mLog.Error("LOAD: " + FormatErrors(ctx.errors()));
    return nullptr;
  }
  Object* raw = obj.get();
  // Stored before OnLoaded, so a request for the same name from inside that call finds the
  // finished object.
  mResources[name] = std::move(obj);
  raw->OnLoaded();
  return raw;
}
