// Wires the game manager (flow/) to what sits above it: the screens, the music, the advert and
// analytics wrappers and the sound-effect player. The app installs them before the game runs.
#pragma once

/// Registers the game manager's and the screens' ports (GameManagerPorts::Set,
/// ScreenPorts::Set) for the rest of the run.
void InstallGamePorts();
