// Single-precision value types of the engine: vectors, colour, 4x4 affine matrix.
// The world is y-up with the play field in the x-y plane; z only orders layers.
#pragma once

#include <cmath>

/// Degrees to radians, the factor the game's geometry is specified with.
inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.29578f;

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vector2&) const = default;

  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// Unit vector in the same direction; the zero vector stays zero.
  Vector2 Normalized() const {
    const float m = Magnitude();
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  /// z of the 3D cross product: positive when b lies counter-clockwise of a.
  static constexpr float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
};

constexpr Vector2 operator*(float s, Vector2 v) {
  return v * s;
}

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vector3(Vector2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

  constexpr Vector2 xy() const { return {x, y}; }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr bool operator==(const Vector3&) const = default;

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
};

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  constexpr bool operator==(const Color&) const = default;
  static Color Lerp(Color p, Color q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
  }
};

/// Rotates v counter-clockwise by `degrees` about z.
inline Vector2 RotateDegrees(Vector2 v, float degrees) {
  const float a = degrees * kDeg2Rad;
  const float c = std::cos(a);
  const float s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// Column-major 4x4 matrix; m[column * 4 + row]. Used for affine transforms only.
struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Matrix4x4 Identity() { return {}; }
  static Matrix4x4 Translate(Vector3 t);
  /// Rotation about z by `degrees`, counter-clockwise.
  static Matrix4x4 RotateZ(float degrees);
  static Matrix4x4 Scale(Vector3 s);
  /// Translation * rotation about z * scale: scale first, then rotate, then translate.
  static Matrix4x4 TRS(Vector3 t, float degreesZ, Vector3 s);

  constexpr float& At(int row, int column) { return m[column * 4 + row]; }
  constexpr float At(int row, int column) const { return m[column * 4 + row]; }

  Matrix4x4 operator*(const Matrix4x4& o) const;
  bool operator==(const Matrix4x4&) const = default;

  Vector3 MultiplyPoint(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Vector2 MultiplyPoint(Vector2 p) const;
  Vector2 MultiplyVector(Vector2 v) const;
  /// Inverse of an affine matrix (the last row must be 0 0 0 1).
  Matrix4x4 Inverse() const;
  Vector3 GetTranslation() const { return {m[12], m[13], m[14]}; }
};
