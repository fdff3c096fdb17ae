/*
 * Turns the ball's take-off, landing, death and win into particles, sprite pulses, sound, camera
 * effects and vibration. Awake looks up the sprite once, and the event methods then hand each
 * effect its start time and length, so nothing here runs per frame. Emitters, sprite and camera
 * may each be missing, in which case just that effect is skipped.
 */
#include "gameplay/ball_feel.h"

#include <cmath>

#include "audio/sound_effects.h"
#include "gameplay/comfort.h"
#include "platform/core/time.h"
#include "platform/engine.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/scene/fields.h"
#include "platform/services/services.h"

namespace {
// Converts radians to degrees, counter-clockwise from the x axis: (0, 1) gives 90.
float Degrees(Vector2 v) {
  return std::atan2(v.y, v.x) * 57.2957795f;
}
}  // namespace

// Squash stops at 0.8, short of 1, because Landed passes it negated as a shrink along the flight.
void BallFeel::DescribeFields(FieldTable<BallFeel>& t) {
  t.Add("m_TakeOffBurst", &BallFeel::m_TakeOffBurst)
      .Add("m_LandingSpark", &BallFeel::m_LandingSpark)
      .Add("m_DeathBurst", &BallFeel::m_DeathBurst)
      .Add("m_LandSfxId", &BallFeel::m_LandSfxId)
      .Add("takeOffCount", &BallFeel::takeOffCount)
      .Range(0, 4096)
      .Add("landingCount", &BallFeel::landingCount)
      .Range(0, 4096)
      .Add("deathCount", &BallFeel::deathCount)
      .Range(0, 4096)
      .Add("stretch", &BallFeel::stretch)
      .Range(0, 4)
      .Add("stretchSeconds", &BallFeel::stretchSeconds)
      .Range(0, 10)
      .Add("squash", &BallFeel::squash)
      .Range(0, 0.8)
      .Add("squashSeconds", &BallFeel::squashSeconds)
      .Range(0, 10)
      .Add("shakeAmplitude", &BallFeel::shakeAmplitude)
      .Range(0, 100)
      .Add("shakeSeconds", &BallFeel::shakeSeconds)
      .Range(0, 0.3)
      .Add("flashColor", &BallFeel::flashColor)
      .Add("flashSeconds", &BallFeel::flashSeconds)
      .Range(0, 10)
      .Add("deathVibrationMs", &BallFeel::deathVibrationMs)
      .Range(0, 1000)
      .Add("winVibrationMs", &BallFeel::winVibrationMs)
      .Range(0, 1000);
}

void BallFeel::Awake() {
  mSprite = GetComponent<SpriteRenderer>();
}

Vector3 BallFeel::At(Vector2 position) const {
  // In front of the ball, so sparks are never hidden behind it.
  return {position.x, position.y, transform().position().z - 0.01f};
}

float BallFeel::Now() const {
  return gameObject()->host().time().time;
}

// Zero milliseconds switches a vibration off before any setting is read. VibrationOn already
// covers reduced motion, so callers need not test it.
void BallFeel::Vibrate(int milliseconds) const {
  Engine& engine = gameObject()->engine();
  if (milliseconds > 0 && Comfort::VibrationOn(engine))
    engine.services().host().Vibrate(milliseconds);
}

void BallFeel::TookOff(Vector2 position, Vector2 direction) {
  // A puff thrown back against the flight, off the wall.
  if (m_TakeOffBurst) m_TakeOffBurst->EmitToward(takeOffCount, At(position), Degrees(-direction));
  if (mSprite) mSprite->SetPulse(direction, stretch, Now(), stretchSeconds);
}

// The negated squash shortens the sprite along the flight where TookOff lengthens it. Sparks go
// back the way the ball came: a ball flying straight up, (0, 1), sends them toward -90 degrees.
void BallFeel::Landed(Vector2 position, Vector2 direction) {
  if (m_LandingSpark) m_LandingSpark->EmitToward(landingCount, At(position), Degrees(-direction));
  if (mSprite) mSprite->SetPulse(direction, -squash, Now(), squashSeconds);
  SoundEffects::Play(m_LandSfxId);
}

void BallFeel::Died(Vector2 position, Vector2 velocity) {
  // The burst drifts on with a quarter of the ball's velocity, so (8, 4) becomes (2, 1). It stays
  // outside the reduced motion test, which holds back the shake and flash.
  if (m_DeathBurst) m_DeathBurst->Emit(deathCount, At(position), velocity * 0.25f);
  Engine& engine = gameObject()->engine();
  if (!Comfort::ReducedMotion(engine)) {
    if (Camera* camera = Camera::main()) {
      camera->Shake(shakeAmplitude, Now(), shakeSeconds);
      camera->Flash(flashColor, Now(), flashSeconds);
    }
  }
  Vibrate(deathVibrationMs);
}

void BallFeel::Won() {
  Vibrate(winVibrationMs);
}
