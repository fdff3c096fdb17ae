#include "walls/wall_builder.h"

#include <cmath>

namespace {

constexpr Vector3 kUnitScale{1.0f, 1.0f, 1.0f};

/// |degrees| in radians, converting to float before taking the magnitude.
float AbsRadians(int degrees) {
  return std::fabs(static_cast<float>(degrees)) * kDeg2Rad;
}

}  // namespace

WallBuilder::WallBuilder(float halfWidth, float meshScale)
    : mHalfWidth(halfWidth), mMeshScale(meshScale) {
  mLeftPoints.push_back({-mHalfWidth * mMeshScale, 0.0f});
  mRightPoints.push_back({mHalfWidth * mMeshScale, 0.0f});
}

Matrix4x4 WallBuilder::GetLocalTransform() const {
  return Matrix4x4::TRS(Vector3(mOrigin), static_cast<float>(mRotation), kUnitScale);
}

Matrix4x4 WallBuilder::GetLocalTransformScaled() const {
  return Matrix4x4::TRS(GetCurrentOrigin(), static_cast<float>(mRotation), kUnitScale);
}

Vector3 WallBuilder::GetCurrentOrigin() const {
  return {mOrigin.x * mMeshScale, mOrigin.y * mMeshScale, 0.0f};
}

Vector2 WallBuilder::ToWallLocal(const Matrix4x4& t, Vector2 p) const {
  return t.MultiplyPoint(p) * mMeshScale;
}

void WallBuilder::AddStraight(float length) {
  EmitStraight(length);
  const Matrix4x4 t = GetLocalTransform();
  mOrigin = t.MultiplyPoint(Vector2{0.0f, length});
  mTotalLength += length;
}

void WallBuilder::AddCurve(float radius, int degrees) {
  EmitCurve(radius, degrees);
  const Matrix4x4 t = GetLocalTransform();
  const float a = AbsRadians(degrees);
  const float c = std::cos(a);
  const float s = std::sin(a);
  // End of the centre line in the cursor frame, about the centre (-r, 0) or (r, 0).
  const Vector2 end = degrees >= 0 ? Vector2{c * radius - radius, s * radius}
                                   : Vector2{radius - c * radius, s * radius};
  mOrigin = t.MultiplyPoint(end);
  mRotation += degrees;
  mTotalLength += AbsRadians(degrees) * radius;
}

void WallBuilder::EmitStraight(float length) {
  const Matrix4x4 t = GetLocalTransform();
  const float h = mHalfWidth;
  const Vector3 innerStart(ToWallLocal(t, {-h, 0.0f}));
  const Vector3 outerStart(ToWallLocal(t, {h, 0.0f}));
  const Vector3 innerEnd(ToWallLocal(t, {-h, length}));
  const Vector3 outerEnd(ToWallLocal(t, {h, length}));

  // A notional circle of radius 2h centred h beyond the outer edge, so that the band test of
  // the arcs, (|uv2| - uv.x) / uv.y, also holds across a straight.
  const float w = h + h;
  const Vector2 uv{w, w * 0.5f};
  const Vector2 innerUv2{w * -1.5f, 0.0f};
  const Vector2 outerUv2{w * -0.5f, 0.0f};
  const Color startColor{0.0f, 0.0f, 0.0f, 1.0f};
  const Color endColor{1.0f, 0.0f, 0.0f, 1.0f};
  const Vector2 uv3{0.0f, 0.0f};
  const Vector2 uv4{mTotalLength, length};

  mMeshBuilder.AddQuad(Vertex(innerStart, startColor, uv, innerUv2, uv3, uv4),
                       Vertex(outerStart, startColor, uv, outerUv2, uv3, uv4),
                       Vertex(innerEnd, endColor, uv, innerUv2, uv3, uv4),
                       Vertex(outerEnd, endColor, uv, outerUv2, uv3, uv4));

  mLeftPoints.push_back(innerEnd.xy());
  mRightPoints.push_back(outerEnd.xy());
}

int WallBuilder::ChordsOfArc(int degrees) {
  return static_cast<int>(std::ceil(std::fabs(static_cast<float>(degrees)) / degreesForPart));
}

void WallBuilder::EmitCurve(float radius, int degrees) {
  const Matrix4x4 t = GetLocalTransform();
  const float h = mHalfWidth;
  const float r = radius;
  const float a = AbsRadians(degrees);
  const float c = std::cos(a);
  const float sn = std::sin(a);
  const float bigR = h + r;  // radius of the band's far edge from the centre

  // One isosceles triangle: centre and base point on the start radius, apex on the far edge at
  // the end radius. It covers the whole band for turns up to 45 degrees.
  const Vector2 uv = degrees >= 0 ? Vector2{r, -h} : Vector2{r, h};
  const Vector2 uv3{0.0f, 1.0f / sn};
  const Vector2 uv4{mTotalLength, AbsRadians(degrees) * r};
  const auto vertex = [&](Vector2 p, Vector2 uv2) {
    return Vertex(Vector3(ToWallLocal(t, p)), uv, uv2, uv3, uv4);
  };
  if (degrees >= 0) {
    const Vector2 centre{-r, 0.0f};
    mMeshBuilder.AddTriangle(vertex(centre, {0.0f, 0.0f}),
                             vertex({(c + c) * bigR - r, 0.0f}, {(c + c) * bigR, 0.0f}),
                             vertex({c * bigR - r, sn * bigR}, {c * bigR, sn * bigR}));
  } else {
    const Vector2 centre{r, 0.0f};
    mMeshBuilder.AddTriangle(vertex({r + c * -2.0f * bigR, 0.0f}, {c * -2.0f * bigR, 0.0f}),
                             vertex(centre, {0.0f, 0.0f}),
                             vertex({r - c * bigR, sn * bigR}, {-(c * bigR), sn * bigR}));
  }

  // Outline: n chords per edge, none spanning more than degreesForPart.
  const int n = ChordsOfArc(degrees);
  for (int j = 1; j <= n; ++j) {
    const float theta = a * (static_cast<float>(j) / static_cast<float>(n));
    const float ct = std::cos(theta);
    const float st = std::sin(theta);
    Vector2 inner;
    Vector2 outer;
    if (degrees >= 0) {
      inner = {ct * (r - h) - r, st * (r - h)};
      outer = {ct * (h + r) - r, st * (h + r)};
    } else {
      inner = {r - ct * (h + r), st * (h + r)};
      outer = {r - ct * (r - h), st * (r - h)};
    }
    mLeftPoints.push_back(ToWallLocal(t, inner));
    mRightPoints.push_back(ToWallLocal(t, outer));
  }
}

Mesh WallBuilder::CreateMesh() const {
  return mMeshBuilder.CreateMesh();
}

std::vector<Vector2> WallBuilder::GetPolygonPoints() const {
  std::vector<Vector2> points;
  points.reserve(mLeftPoints.size() + mRightPoints.size());
  points.insert(points.end(), mLeftPoints.begin(), mLeftPoints.end());
  points.insert(points.end(), mRightPoints.rbegin(), mRightPoints.rend());
  return points;
}
