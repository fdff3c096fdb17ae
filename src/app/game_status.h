// What the command line reports about a run: the ball's state for the trace and the summary.
#pragma once

#include <string>

#include "platform/core/math.h"

struct BallStatus {
  bool exists = false;
  Vector2 position;
  std::string result = "running";  // "win", "dead" or "running"
  std::string wall;                // name of the wall the ball runs on; empty while flying
  float wallPosition = 0.0f;
};

BallStatus QueryBall();

/// The run's summary after `frames` frames, one JSON object:
/// {"frames":N,"result":"win"|"dead"|"running","ball":[x,y],"screen":NAME|null} (the active
/// screen object's name; null during play and when no game manager runs).
std::string SummaryLine(int frames);
