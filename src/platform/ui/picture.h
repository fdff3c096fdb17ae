// Pictures: PNG images under assets/pictures/ (icons and artwork for UI images), decoded once
// with stb_image and shared by everything that shows them. Authored as "picture:Name", which
// reads assets/pictures/Name.png.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class Assets;
class ReadContext;

struct Picture {
  std::string name;
  uint64_t id = 0;  // unique for the program's life: what GPU caches key textures by
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes per pixel, not premultiplied
};

/// The picture `name` (assets/pictures/NAME.png), decoded on first use and shared while anyone
/// holds it. On failure returns nullptr and sets `error` (the file and why).
std::shared_ptr<const Picture> LoadPicture(Assets& assets, const std::string& name,
                                           std::string& error);
/// Decodes PNG bytes; false with `error` set when they are not a picture.
bool DecodePicture(const std::string& bytes, Picture& out, std::string& error);

/// "picture:Name"; null leaves the field empty. A missing or broken file is a load error.
void ReadValue(const nlohmann::json& j, std::shared_ptr<const Picture>& out, ReadContext& ctx);
