// The screens' side of the game manager's seam (flow/game_manager_ports.h): the main menu's
// hide, the fade overlay and the back key's move to the background, registered by the screens
// so that the manager reaches them directly, without a hop through the app. The app calls
// InstallGamePorts once before the game runs.
#pragma once

/// Registers the game manager's ports for the rest of the run.
void InstallGamePorts();
