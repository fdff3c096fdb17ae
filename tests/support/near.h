// Approximate comparisons of the engine's value types, for single-precision geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/core/math.h"

// Readable failure messages for the engine's value types; found by argument lookup.
inline void PrintTo(const Vector2& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace test {

// Each axis is compared on its own and the limit is inclusive, so the accepted area is a square,
// not a circle: with tolerance 0.5, an offset of (0.5, 0.5) passes although the points are about
// 0.71 apart.
inline ::testing::AssertionResult Near(Vector2 actual, Vector2 expected, float tolerance) {
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ") is not within " << tolerance << " of ("
         << expected.x << ", " << expected.y << ")";
}

inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance) {
  // Checked first because the Vector2 overload below reports only x and y; when z and x are both
  // off, the message names z alone.
  if (std::fabs(actual.z - expected.z) > tolerance) {
    return ::testing::AssertionFailure()
           << "z " << actual.z << " is not within " << tolerance << " of " << expected.z;
  }
  return Near(actual.xy(), expected.xy(), tolerance);
}

inline ::testing::AssertionResult Near(const Matrix4x4& actual, const Matrix4x4& expected,
                                       float tolerance) {
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(actual.m[i] - expected.m[i]) > tolerance) {
      // Stops at the first mismatch, so later elements may differ too; the index is the flat
      // position in `m`, not a row and column.
      return ::testing::AssertionFailure()
             << "element " << i << " is " << actual.m[i] << ", expected " << expected.m[i];
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test
