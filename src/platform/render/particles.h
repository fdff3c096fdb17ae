// ParticleEmitter: a fixed pool of short-lived sprites (sparks, bursts, glows) thrown from a
// point. Each particle's path is worked out from its birth alone (position under gravity and
// drag in closed form, size and colour by age), so nothing moves them step by step, a frame
// drawn between two steps shows them where they are at its own time, and the backend draws an
// emitter's live particles in one batch. The pool is allocated when the emitter is created;
// emitting and drawing never allocate. A full pool reuses its oldest slot.
//
//   {"type": "ParticleEmitter", "sprite": "sprite:Spark", "material": "material:SpriteAdditive",
//    "capacity": 24, "burst": 12, "lifetime": 0.4, "speed": 2.5, "speedSpread": 0.5,
//    "direction": 90, "spread": 360, "startSize": 0.2, "endSize": 0, "startColor": "#ffffff",
//    "endColor": "#ffe27a00", "gravity": [0, -3], "drag": 2}
//
// Effects only: particles take part in no physics and no rule of play, and their random
// numbers come from the emitter's own generator, so they never touch a run's outcome.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render.h"

class ParticleEmitter : public Renderer {
 public:
  struct Particle {
    Vector2 origin;
    Vector2 velocity;  // world units per second at birth
    float z = 0.0f;
    float birth = -1e9f;  // game seconds
    float life = 0.0f;    // seconds; a slot with life 0 is free
    float size = 1.0f;    // this particle's factor on startSize and endSize
  };

  // ---- Authored ----
  std::shared_ptr<const Sprite> sprite;  // shape and base colour of every particle
  int capacity = 32;                     // particles alive at most; read when created
  int burst = 0;                         // emitted each time the emitter is enabled
  float lifetime = 0.5f;                 // seconds
  float lifetimeSpread = 0.25f;          // each life is lifetime × (1 ± this), at random
  float speed = 2.0f;                    // world units per second
  float speedSpread = 0.5f;              // each speed is speed × (1 ± this)
  float direction = 90.0f;               // degrees from +x, counter-clockwise
  float spread = 360.0f;                 // degrees across which directions are spread
  float startSize = 0.2f;                // world units, times the sprite's size
  float endSize = 0.0f;
  float sizeSpread = 0.3f;  // each particle's size × (1 ± this)
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  Vector2 gravity{0.0f, 0.0f};  // world units per second squared
  float drag = 0.0f;            // per second: velocity falls by e^(−drag·t)

  ParticleEmitter() : Renderer(RenderKind::Particles) {}
  static void DescribeFields(FieldTable<ParticleEmitter>& t);

  /// Throws `count` particles from `position` (world) in the authored directions, each with
  /// `carry` (world units per second) added to its velocity. Fewer when the pool is smaller.
  void Emit(int count, Vector3 position, Vector2 carry = {});
  /// The same, aimed at `directionDegrees` instead of the authored direction.
  void EmitToward(int count, Vector3 position, float directionDegrees, Vector2 carry = {});
  /// Frees every particle.
  void Clear();

  /// Whether any particle may still be alive at game time `now`.
  bool Live(float now) const { return now < mLastDeath; }
  /// The pool, live and free slots alike (a free or dead slot is not drawn).
  const std::vector<Particle>& particles() const { return mParticles; }

  /// Where particle `p` is `age` seconds after its birth.
  Vector2 PositionAt(const Particle& p, float age) const;
  /// Its drawn size (world units, before the sprite's size) and colour at `age`.
  float SizeAt(const Particle& p, float age) const;
  Color ColorAt(float age, float life) const;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  /// A uniform number in [-1, 1) from the emitter's own generator.
  float Signed();

  std::vector<Particle> mParticles;
  size_t mNext = 0;
  float mLastDeath = -1e9f;  // game time by which every particle emitted so far is gone
  uint32_t mRandom = 0x9e3779b9u;
};
