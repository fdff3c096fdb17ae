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
/// Collision shapes one scene file's colliders and walls add (a wall counts the edges of its
/// outline). Shapes in one place pair up in the physics broadphase at a cost of the square of
/// their number: 4,096 overlapping ones take about half a second and 130 MB on the first step.
inline constexpr int kMaxShapesPerScene = 4096;
/// Children of one object (a wall's pieces are its children).
inline constexpr int kMaxChildrenPerObject = 128;
/// Elements of a list field, unless the field allows fewer.
inline constexpr size_t kMaxListElements = 1024;
/// Levels of children below a root object.
inline constexpr int kMaxChildDepth = 32;
/// Templates built inside one another.
inline constexpr int kMaxIncludeDepth = 16;
/// Errors reported for one file; a file that breaks everywhere says so once after these.
inline constexpr size_t kMaxErrorsPerFile = 50;
