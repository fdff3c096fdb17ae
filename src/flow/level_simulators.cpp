#include "flow/level_simulators.h"

namespace {
// One for the process: every engine proves through the same maker.
LevelSimulatorMaker& Maker() {
  static LevelSimulatorMaker maker;
  return maker;
}
}  // namespace

void InstallLevelSimulatorMaker(LevelSimulatorMaker maker) {
  Maker() = std::move(maker);
}

const LevelSimulatorMaker& InstalledLevelSimulatorMaker() {
  return Maker();
}
