// One mesh vertex with every attribute the mesh builder can store.
#pragma once

#include "platform/core/math.h"

/// A vertex as handed to MeshBuilder: a position and optional normal, colour and four 2D
/// texture-coordinate channels. Every attribute a constructor is not given is zero, including
/// the colour, which is (0, 0, 0, 0) rather than the engine's default white.
struct Vertex {
  Vector3 position;
  Vector3 normal;
  Color color{0.0f, 0.0f, 0.0f, 0.0f};
  Vector2 uv;
  Vector2 uv2;
  Vector2 uv3;
  Vector2 uv4;

  constexpr explicit Vertex(Vector3 position_) : position(position_) {}
  constexpr Vertex(Vector3 position_, Vector3 normal_) : position(position_), normal(normal_) {}
  constexpr Vertex(Vector3 position_, Vector3 normal_, Vector2 uv_)
      : position(position_), normal(normal_), uv(uv_) {}
  constexpr Vertex(Vector3 position_, Vector3 normal_, Vector2 uv_, Vector2 uv2_)
      : position(position_), normal(normal_), uv(uv_), uv2(uv2_) {}
  constexpr Vertex(Vector3 position_, Vector3 normal_, Vector2 uv_, Vector2 uv2_, Vector2 uv3_,
                   Vector2 uv4_)
      : position(position_), normal(normal_), uv(uv_), uv2(uv2_), uv3(uv3_), uv4(uv4_) {}
  constexpr Vertex(Vector3 position_, Color color_, Vector2 uv_, Vector2 uv2_, Vector2 uv3_,
                   Vector2 uv4_)
      : position(position_), color(color_), uv(uv_), uv2(uv2_), uv3(uv3_), uv4(uv4_) {}
  constexpr Vertex(Vector3 position_, Vector2 uv_) : position(position_), uv(uv_) {}
  constexpr Vertex(Vector3 position_, Vector2 uv_, Vector2 uv2_)
      : position(position_), uv(uv_), uv2(uv2_) {}
  constexpr Vertex(Vector3 position_, Vector2 uv_, Vector2 uv2_, Vector2 uv3_, Vector2 uv4_)
      : position(position_), uv(uv_), uv2(uv2_), uv3(uv3_), uv4(uv4_) {}
};
