/*
 * Loads PNG pictures for UI fields and shares each one among its users. ReadValue checks the
 * authored reference and passes the bare name to LoadPicture, which looks in a cache by path and
 * otherwise reads the file and has DecodePicture expand it to RGBA. The cache holds weak pointers,
 * so a picture is freed with its last user and decoded afresh when next asked for.
 */
#include "platform/ui/picture.h"

#include <unordered_map>

#include "platform/core/files.h"
#include "platform/scene/assets.h"
#include "platform/scene/loader.h"
#include "platform/ui/stb.h"

bool DecodePicture(const std::string& bytes, Picture& out, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb_image deliver four channels whatever the file holds, so the size
  // computed below is right even for a grey or RGB picture; `channels` receives the file's own
  // count and is not used.
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    error = std::string("not a PNG picture (") + stbi_failure_reason() + ")";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

std::shared_ptr<const Picture> LoadPicture(Assets& assets, const std::string& name,
                                           std::string& error) {
  // Shared by resolved path while anyone holds the picture.
  static std::unordered_map<std::string, std::weak_ptr<const Picture>> cache;
  const std::string file = "pictures/" + name + ".png";
  const std::filesystem::path path = assets.root() / file;
  const std::string key = path.string();
  // An unknown key inserts an empty weak pointer here, whose lock() is null just like that of a
  // picture already freed.
  if (auto held = cache[key].lock()) return held;
  std::string why;
  auto bytes = ReadWholeFile(path, &why);
  if (!bytes) {
    error = file + ": " + why;
    return nullptr;
  }
  static uint64_t nextId = 1;
  auto picture = std::make_shared<Picture>();
  picture->name = name;
  // Every load takes a new id, so a picture freed and loaded again is not mistaken for its old
  // texture. Ids start at 1, leaving 0 for pictures not loaded here.
  picture->id = nextId++;
  if (!DecodePicture(*bytes, *picture, error)) {
    error = file + ": " + error;
    return nullptr;
  }
  // Stored only after decoding succeeds, so a failed load is tried again on the next call.
  cache[key] = picture;
  return picture;
}

// Null returns before `out` is touched, while a failed load sets it to nullptr and reports the
// error through `ctx`.
void ReadValue(const nlohmann::json& j, std::shared_ptr<const Picture>& out, ReadContext& ctx) {
  if (j.is_null()) return;
  const std::string prefix = "picture:";
  if (!j.is_string() || j.get<std::string>().rfind(prefix, 0) != 0 ||
      j.get<std::string>().size() == prefix.size())
    return ctx.Expected("a reference \"picture:Name\"", j);
  const std::string name = j.get<std::string>().substr(prefix.size());
  if (!IsNameInsideAssets(name))
    return ctx.Error("\"" + j.get<std::string>() + "\" names a file outside the assets folder");
  std::string error;
  out = LoadPicture(ctx.assets(), name, error);
  if (!out) ctx.Error(error);
}
