// Wires the folders that reach upward through ports to what sits above them: the game manager
// (flow/) to the screens, the music, the advert and analytics wrappers and the sound-effect
// player; the screens to the music, the adverts and the sound-effect player. The app installs
// them before the game runs.
#pragma once

/// Registers the game manager's and the screens' ports for the rest of the run.
void InstallGamePorts();
