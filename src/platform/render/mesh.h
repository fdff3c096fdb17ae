// A triangle mesh as the renderer consumes it: positions, vertex colours, four texture-coordinate
// channels and an index list. Meshes are built whole and replaced whole, never patched.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

class Mesh {
 public:
  static constexpr int kUvChannels = 4;

  std::vector<Vector3> vertices;
  std::vector<Color> colors;  // empty or one per vertex
  std::array<std::vector<Vector2>, kUvChannels>
      uvs;                     // uv, uv2, uv3, uv4; each empty or one per vertex
  std::vector<int> triangles;  // three indices per triangle

  /// Bumped on every change the renderer must upload again.
  uint32_t version = 0;
  void MarkChanged() { ++version; }
};
