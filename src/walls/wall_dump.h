// A text description of laid-out walls, for checking levels from the command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class GameObject;
class Wall;

/// Every Wall of the root objects and their descendants, inactive ones included: root by root,
/// each in hierarchy order (the order a level links its walls in).
std::vector<Wall*> CollectWalls(const std::vector<GameObject*>& roots);

/// One JSON object (a single line) describing a wall's layout: name, totalLengthInner,
/// totalLengthCenter, the end frame ("end": origin and heading in degrees) and the segments
/// (origin, heading, start, length, curved, curveRadius, curveDegree). Wall-local units.
std::string DescribeWallLayout(const Wall& wall);

/// Lays out every wall of the root objects (a rebuild where one is pending) and writes one
/// line per wall to `out`, in link order.
void DumpWalls(const std::vector<GameObject*>& roots, std::FILE* out);
