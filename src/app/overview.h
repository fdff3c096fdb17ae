// The designer's overview of a level: the whole vertical band in one tall picture, every wall
// revealed, every obstacle and the goal shown, and optionally the ball's path of the run.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

class Backend;
class Engine;

/// Picture scale, pixels per world unit: the play width (20/3 units) becomes about 320 pixels.
inline constexpr float kOverviewPixelsPerUnit = 48.0f;
/// The largest overview side, pixels: what GL ES 3 drivers commonly take as a render target.
inline constexpr int kMaxOverviewPixels = 16384;

/// Prepares the active level for the picture and writes it to `path` as PNG: walls revealed,
/// obstacles and goal shown, the camera's backdrop hidden, the camera fitted to the band from
/// the level's lowest to its highest point, and `path` (world points of the ball, in order)
/// drawn over it when it has two points or more. Changes the scene for good; call it at the end
/// of a run. False after logging why (no level, or the backend draws no pictures).
bool WriteOverview(Engine& engine, Backend& backend, const std::vector<Vector2>& ballPath,
                   const std::string& path);
