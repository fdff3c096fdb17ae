// Wires the game manager (flow/) to the screens above it: the main menu's hide, the fade
// overlay and the back key's move to the background. The app installs them before the game
// runs.
#pragma once

/// Registers the game manager's ports for the rest of the run.
void InstallGamePorts();
