#include "platform/render/png.h"

#include <cstdio>

// The implementation is third-party code; where its folder is not a system include folder (the
// web build's dependency prefix), its warnings must not fail our build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "the picture is empty or its size does not match its pixels";
    return false;
  }
  // Through our own file rather than stbi_write_png, which does not check its writes: a full
  // disk would leave a cut picture reported as written.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  auto put = [](void* f, void* data, int size) {
    std::fwrite(data, 1, static_cast<size_t>(size), static_cast<std::FILE*>(f));
  };
  const bool encoded = stbi_write_png_to_func(put, file, width, height, 4, rgba.data(), width * 4);
  const bool written = std::fflush(file) == 0 && !std::ferror(file);
  if (std::fclose(file) != 0 || !encoded || !written) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
