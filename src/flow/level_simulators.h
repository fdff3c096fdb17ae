// How the level editor proves a level: the app installs a maker of simulators that play a
// level's canonical text headless in this process (app/headless_run.h); the editor asks it for
// one per proof. Without one installed the editor cannot prove.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gameplay/level_solver.h"

using LevelSimulatorMaker =
    std::function<std::unique_ptr<LevelSimulator>(const std::string& canonical)>;

/// Installs the maker for the rest of the run (an empty one: none).
void InstallLevelSimulatorMaker(LevelSimulatorMaker maker);
/// The installed maker; empty when none is.
const LevelSimulatorMaker& InstalledLevelSimulatorMaker();
