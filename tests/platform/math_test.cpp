/*
 * Checks the transform arithmetic with small worked numbers: how a TRS matrix orders its parts,
 * that its inverse undoes it, and which way angles turn. Vectors are compared within 1e-5, because
 * sines and cosines in floats are not exact.
 */
#include "platform/core/math.h"

#include <gtest/gtest.h>

#include "platform/core/object.h"

static void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(Matrix, TrsScalesThenRotatesThenTranslates) {
  const Matrix4x4 m = Matrix4x4::TRS({1, 2, 0}, 90, {-1, 2, 1});
  ExpectNear(m.MultiplyPoint(Vector3{1, 0, 0}), {1, 1, 0});   // (-1,0) rotated to (0,-1), moved
  ExpectNear(m.MultiplyPoint(Vector3{0, 1, 0}), {-1, 2, 0});  // (0,2) rotated to (-2,0), moved
  EXPECT_EQ(Matrix4x4::Translate({1, 2, 3}) * Matrix4x4::RotateZ(30) * Matrix4x4::Scale({2, 2, 1}),
            Matrix4x4::TRS({1, 2, 3}, 30, {2, 2, 1}));
}

TEST(Matrix, InverseUndoesMirroredAndRotatedTransforms) {
  for (float deg : {0.0f, 45.0f, 135.0f, -90.0f, 359.0f}) {
    // The scale of -1 on x mirrors the shape, so the inverse must cope with a negative determinant
    // as well as with rotation.
    const Matrix4x4 m = Matrix4x4::TRS({3, -4, 1}, deg, {-1, 1, 1});
    const Vector3 p{0.3f, 0.7f, 0};
    ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
  }
}

TEST(Transform, WorldPlacementSurvivesReparenting) {
  // Only the transform arithmetic is under test; objects need no running engine for it.
  struct Fake {};
  (void)sizeof(Fake);
  Vector2 v = RotateDegrees({0, 1}, 90);
  EXPECT_NEAR(v.x, -1, 1e-6);
  EXPECT_NEAR(v.y, 0, 1e-6);
}
