#include "platform/physics/outline.h"

#include <cstddef>

float SignedArea(const Outline& pts) {
  float twice = 0.0f;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) twice += b2Cross(pts[i] - pts[0], pts[(i + 1) % n] - pts[0]);
  return 0.5f * twice;
}

namespace {
bool Collinear(b2Vec2 a, b2Vec2 b, b2Vec2 c) {
  const b2Vec2 u = b - a;
  const b2Vec2 v = c - b;
  const float cross = b2Cross(u, v);
  return cross * cross <= kCollinearSine * kCollinearSine * u.LengthSquared() * v.LengthSquared();
}
}  // namespace

void CleanOutline(Outline& pts) {
  const float weld2 = kWeldDistance * kWeldDistance;
  Outline out;
  out.reserve(pts.size());
  bool changed = true;
  while (changed && pts.size() >= 3) {
    const size_t before = pts.size();
    // Weld each point into the last kept one, then the end into the start.
    out.clear();
    for (const b2Vec2& p : pts)
      if (out.empty() || b2DistanceSquared(out.back(), p) > weld2) out.push_back(p);
    while (out.size() > 1 && b2DistanceSquared(out.back(), out.front()) <= weld2) out.pop_back();
    pts.swap(out);
    // Drop corners that do not turn, against the kept neighbours.
    out.clear();
    for (const b2Vec2& p : pts) {
      while (out.size() >= 2 && Collinear(out[out.size() - 2], out.back(), p)) out.pop_back();
      out.push_back(p);
    }
    // The seam: the last and the first corner.
    while (out.size() >= 3) {
      if (Collinear(out[out.size() - 2], out.back(), out.front())) {
        out.pop_back();
      } else if (Collinear(out.back(), out.front(), out[1])) {
        out.erase(out.begin());
      } else {
        break;
      }
    }
    pts.swap(out);
    changed = pts.size() != before;
  }
}

bool IsConvex(const Outline& pts) {
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const b2Vec2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
    if (b2Cross(b - a, c - b) <= 0.0f) return false;
  }
  return true;
}

bool ValidConvex(const Outline& pts) {
  if (pts.size() < 3 || pts.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
  const float weld = 0.5f * b2_linearSlop;
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j)
      if (b2DistanceSquared(pts[i], pts[j]) <= 4.0f * weld * weld) return false;
  return IsConvex(pts) && SignedArea(pts) > kMinArea;
}

namespace {
bool PointInTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
  return b2Cross(b - a, p - a) >= 0.0f && b2Cross(c - b, p - b) >= 0.0f &&
         b2Cross(a - c, p - c) >= 0.0f;
}
}  // namespace

bool Triangulate(const Outline& pts, std::vector<Outline>& triangles) {
  std::vector<size_t> ring(pts.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = i;
  size_t i = 0;
  size_t misses = 0;
  while (ring.size() > 3) {
    if (misses > ring.size()) return false;
    const size_t n = ring.size();
    const b2Vec2 a = pts[ring[(i + n - 1) % n]], b = pts[ring[i % n]], c = pts[ring[(i + 1) % n]];
    bool ear = b2Cross(b - a, c - b) > 0.0f;
    // No other corner may lie in the ear (only reflex corners can, but checking all is simpler).
    for (size_t k = 0; ear && k < n; ++k) {
      if (k == (i + n - 1) % n || k == i % n || k == (i + 1) % n) continue;
      const b2Vec2 p = pts[ring[k]];
      if (p == a || p == b || p == c) continue;
      if (PointInTriangle(p, a, b, c)) ear = false;
    }
    if (!ear) {
      i = (i + 1) % n;
      ++misses;
      continue;
    }
    triangles.push_back({a, b, c});
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % n));
    i = i % ring.size();
    misses = 0;
  }
  // The last three corners must still turn left: a clockwise remainder means the outline
  // crossed or touched itself, and the triangle would lie outside it.
  const b2Vec2 a = pts[ring[0]], b = pts[ring[1]], c = pts[ring[2]];
  if (!(b2Cross(b - a, c - b) > 0.0f)) return false;
  triangles.push_back({a, b, c});
  return true;
}

void SplitConvex(const Outline& pts, std::vector<Outline>& pieces) {
  const size_t maxCorners = b2_maxPolygonVertices;
  for (size_t k = 1; k + 1 < pts.size(); k += maxCorners - 2) {
    Outline piece{pts[0]};
    for (size_t j = k; j < pts.size() && piece.size() < maxCorners; ++j) piece.push_back(pts[j]);
    pieces.push_back(std::move(piece));
  }
}
