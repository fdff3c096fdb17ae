// BallFeel: what the ball gives back on screen, in sound and in the hand, beside the rules of
// play: a burst and a stretch at each take-off; a spark, a soft sound and a squash at each
// landing; at a death a burst, a flash and a short shake of the view, and a vibration; a
// vibration at a win. It changes nothing the game decides: no placement, collider, event or
// trace line. Under reduced motion (Comfort) there is no shake, flash or vibration.
//
//   {"type": "BallFeel", "m_TakeOffBurst": "#takeOff", "m_LandingSpark": "#landing",
//    "m_DeathBurst": "#death", "m_LandSfxId": "Land"}
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"

class ParticleEmitter;
class SpriteRenderer;
template <class T>
class FieldTable;

class BallFeel : public Component {
 public:
  // ---- Authored ----
  ParticleEmitter* m_TakeOffBurst = nullptr;  // non-owning: emitters on the ball's children
  ParticleEmitter* m_LandingSpark = nullptr;
  ParticleEmitter* m_DeathBurst = nullptr;
  std::string m_LandSfxId;  // played at every landing; empty plays nothing
  int takeOffCount = 6;
  int landingCount = 8;
  int deathCount = 28;
  float stretch = 0.35f;  // the take-off's stretch along the flight (0.35: 35 % longer)
  float stretchSeconds = 0.14f;
  float squash = 0.3f;  // the landing's squash along the flight
  float squashSeconds = 0.12f;
  float shakeAmplitude = 0.09f;  // world units
  float shakeSeconds = 0.3f;
  Color flashColor{1.0f, 0.92f, 0.95f, 0.45f};
  float flashSeconds = 0.18f;
  int deathVibrationMs = 40;
  int winVibrationMs = 70;

  static void DescribeFields(FieldTable<BallFeel>& t);

  /// The ball left a wall at `position` flying along `direction` (unit length).
  void TookOff(Vector2 position, Vector2 direction);
  /// The ball landed at `position`, having flown along `direction`.
  void Landed(Vector2 position, Vector2 direction);
  /// The ball died at `position`, moving at `velocity`.
  void Died(Vector2 position, Vector2 velocity);
  /// The ball reached the goal.
  void Won();

 protected:
  void Awake() override;

 private:
  Vector3 At(Vector2 position) const;
  float Now() const;
  void Vibrate(int milliseconds) const;

  SpriteRenderer* mSprite = nullptr;  // the ball's own; non-owning
};
