// Frame, game and real time of the running engine.
#pragma once

struct TimeState {
  /// Longest frame the game sees, so a suspended program does not teleport the ball.
  static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

  float deltaTime = 0.0f;          // game seconds of this frame, clamped
  float unscaledDeltaTime = 0.0f;  // real seconds of this frame, unclamped
  float time = 0.0f;               // game seconds since start, at the start of this frame
  float realtimeSinceStartup = 0.0f;
  int frameCount = 0;

  void Advance(float realDt) {
    unscaledDeltaTime = realDt;
    deltaTime = realDt < kMaxDeltaTime ? realDt : kMaxDeltaTime;
    time += deltaTime;
    realtimeSinceStartup += realDt;
    ++frameCount;
  }
};
