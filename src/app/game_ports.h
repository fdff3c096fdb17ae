// Wires the game manager (flow/) to the screens above it (the main menu, the fade overlay, the
// back key) and to the music, the advert and analytics wrappers and the sound-effect player.
// The app installs them before the game runs.
#pragma once

/// Registers the game manager's ports for the rest of the run.
void InstallGamePorts();
