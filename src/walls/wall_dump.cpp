#include "walls/wall_dump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/object.h"
#include "walls/wall.h"

namespace {

// Objects keep their fields in the order written (ordered_json). Numbers are the shortest
// decimal that reads back as the same float: 0.64, not the double nearest to the float 0.64.
nlohmann::ordered_json Number(float v) {
  if (!std::isfinite(v)) return nullptr;
  // The fewest significant digits that read back as v; the correctly rounded p-digit decimal
  // is the one std::to_chars would choose, which the web's C++ library lacks for floats.
  char buffer[32];
  for (int digits = 1; digits < 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buffer, nullptr) == v) return std::strtod(buffer, nullptr);
  }
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  return std::strtod(buffer, nullptr);
}

nlohmann::ordered_json Point(Vector2 p) {
  return nlohmann::ordered_json::array({Number(p.x), Number(p.y)});
}

// Heading of a cursor frame in degrees: the angle of its y axis from +y, counter-clockwise.
float HeadingDegrees(const Matrix4x4& frame) {
  const Vector2 x = frame.MultiplyVector(Vector2{1.0f, 0.0f});
  return std::atan2(x.y, x.x) * kRad2Deg;
}

}  // namespace

std::vector<Wall*> CollectWalls(const std::vector<GameObject*>& roots) {
  std::vector<Wall*> walls;
  for (const GameObject* root : roots)
    if (root) root->GetComponentsInChildren<Wall>(walls, /*includeInactive=*/true);
  return walls;
}

std::string DescribeWallLayout(const Wall& wall) {
  nlohmann::ordered_json segments = nlohmann::ordered_json::array();
  if (wall.wallSegments()) {
    for (const WallSegment& s : *wall.wallSegments()) {
      segments.push_back({{"origin", Point(s.origin)},
                          {"heading", Number(HeadingDegrees(s.localTransform))},
                          {"start", Number(s.start)},
                          {"length", Number(s.length)},
                          {"curved", s.curved},
                          {"curveRadius", Number(s.curveRadius)},
                          {"curveDegree", s.curveDegree}});
    }
  }
  const Vector3 endOrigin = wall.endTransform().GetTranslation();
  nlohmann::ordered_json line = {{"name", wall.gameObject()->name()},
                                 {"totalLengthInner", Number(wall.totalLengthInner())},
                                 {"totalLengthCenter", Number(wall.totalLengthCenter())},
                                 {"end",
                                  {{"origin", Point({endOrigin.x, endOrigin.y})},
                                   {"heading", Number(HeadingDegrees(wall.endTransform()))}}},
                                 {"segments", std::move(segments)}};
  return line.dump();
}

void DumpWalls(const std::vector<GameObject*>& roots, std::FILE* out) {
  for (Wall* wall : CollectWalls(roots)) {
    wall->UpdateMesh();
    std::fprintf(out, "%s\n", DescribeWallLayout(*wall).c_str());
  }
  std::fflush(out);
}
