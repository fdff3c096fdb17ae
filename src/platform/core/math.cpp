/*
 * Builds, combines, applies and inverts affine matrices acting on column vectors: translation sits
 * in column 3, and the right-hand factor of a product acts first. Points pick up the translation,
 * vectors do not. Applying a matrix never divides by w, so the last row has to stay 0 0 0 1.
 */
#include "platform/core/math.h"

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4x4 Matrix4x4::RotateZ(float degrees) {
  const float a = degrees * kDeg2Rad;
  const float c = std::cos(a);
  const float s = std::sin(a);
  Matrix4x4 r;
  r.At(0, 0) = c;
  r.At(0, 1) = -s;
  r.At(1, 0) = s;
  r.At(1, 1) = c;
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  r.At(0, 0) = s.x;
  r.At(1, 1) = s.y;
  r.At(2, 2) = s.z;
  return r;
}

// Writes the product out directly instead of multiplying three matrices. With 90 degrees and scale
// (2, 3, 1), the point (1, 0) becomes about (0, 2) before t is added.
Matrix4x4 Matrix4x4::TRS(Vector3 t, float degreesZ, Vector3 s) {
  const float a = degreesZ * kDeg2Rad;
  const float c = std::cos(a);
  const float sn = std::sin(a);
  Matrix4x4 r;
  r.At(0, 0) = c * s.x;
  r.At(0, 1) = -sn * s.y;
  r.At(1, 0) = sn * s.x;
  r.At(1, 1) = c * s.y;
  r.At(2, 2) = s.z;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, c);
      r.At(row, c) = sum;
    }
  }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
          At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
          At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
          At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

// Takes z as 0 and drops the resulting z.
Vector2 Matrix4x4::MultiplyPoint(Vector2 p) const {
  return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 3), At(1, 0) * p.x + At(1, 1) * p.y + At(1, 3)};
}

Vector2 Matrix4x4::MultiplyVector(Vector2 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y, At(1, 0) * v.x + At(1, 1) * v.y};
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Invert the 3x3 linear part by cofactors, then the translation.
  const float a = At(0, 0), b = At(0, 1), c = At(0, 2);
  const float d = At(1, 0), e = At(1, 1), f = At(1, 2);
  const float g = At(2, 0), h = At(2, 1), i = At(2, 2);
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  Matrix4x4 r;
  // Only an exactly zero determinant, as from a zero scale on one axis, ends here; the all-zero
  // result sends every point to the origin.
  if (det == 0.0f) {
    for (float& v : r.m) v = 0.0f;
    return r;
  }
  const float inv = 1.0f / det;
  // The first row's cofactors fill the first column, because the inverse is the transposed
  // cofactor matrix over the determinant.
  r.At(0, 0) = A * inv;
  r.At(0, 1) = -(b * i - c * h) * inv;
  r.At(0, 2) = (b * f - c * e) * inv;
  r.At(1, 0) = B * inv;
  r.At(1, 1) = (a * i - c * g) * inv;
  r.At(1, 2) = -(a * f - c * d) * inv;
  r.At(2, 0) = C * inv;
  r.At(2, 1) = -(a * h - b * g) * inv;
  r.At(2, 2) = (a * e - b * d) * inv;
  const Vector3 t{At(0, 3), At(1, 3), At(2, 3)};
  // Undoing "scale by 2, then move by 6" means scaling by 0.5 and moving by -3, so the translation
  // goes through the inverted linear part before it is negated.
  const Vector3 it = r.MultiplyVector(t);
  r.At(0, 3) = -it.x;
  r.At(1, 3) = -it.y;
  r.At(2, 3) = -it.z;
  return r;
}
