// Content limits: how large and how deeply nested a content file may be, and how many objects
// and components one scene may build. Far above anything the game ships; they keep a broken or
// hostile file from exhausting the stack, the memory or the frame time. docs/content.md lists
// them for level designers; the loader refuses a file beyond any of them, naming file and path.
#pragma once

#include <cstddef>

/// Bytes of one content file (scene, template, resource, material, sprite, build list).
inline constexpr size_t kMaxContentFileBytes = 4u << 20;
/// Arrays and objects inside one another in one JSON file.
inline constexpr size_t kMaxJsonDepth = 128;
/// Objects one scene file builds: its own, their children and every object its templates add.
inline constexpr int kMaxObjectsPerScene = 4096;
/// Components on one object.
inline constexpr int kMaxComponentsPerObject = 64;
/// Children of one object (a wall's pieces are its children).
inline constexpr int kMaxChildrenPerObject = 1024;
/// Levels of children below a root object.
inline constexpr int kMaxChildDepth = 32;
/// Templates built inside one another.
inline constexpr int kMaxIncludeDepth = 16;
