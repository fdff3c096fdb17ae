// PNG files of RGBA pictures (screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Writes `rgba` (rows from the top, 4 bytes per pixel) as a PNG file. On failure returns false
/// and sets `error`.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);
