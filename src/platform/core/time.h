// Simulation, game and real time of the running engine. The game advances in fixed simulation
// steps; a display frame runs as many of them as are due (see Engine::Frame).
#pragma once

struct TimeState {
  /// The simulation step, game seconds (the settings' step; 1/60 s unless the game sets one).
  float step = 1.0f / 60.0f;
  float deltaTime = 0.0f;          // game seconds of this step: the simulation step
  float unscaledDeltaTime = 0.0f;  // real seconds since the previous step
  float time = 0.0f;               // game seconds since start, at the end of this step
  float realtimeSinceStartup = 0.0f;
  int frameCount = 0;         // simulation steps run so far
  int displayFrameCount = 0;  // display frames run so far (Engine::Frame calls)
  /// How far the display frame is past the last step, in steps (0 to 1): the world is drawn
  /// carried on that far along its last step's motion (platform/render/step_motion.h).
  float aheadOfStep = 0.0f;

  /// One simulation step, `realSinceLastStep` real seconds after the previous one.
  void AdvanceStep(float realSinceLastStep) {
    unscaledDeltaTime = realSinceLastStep;
    deltaTime = step;
    time += deltaTime;
    ++frameCount;
  }
};
