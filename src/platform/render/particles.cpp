/*
 * Launches particles into a fixed ring of slots and works out their later state from age alone.
 * Emission stores only birth values (origin, velocity, birth time, life, size factor); position,
 * size and colour then follow as closed formulas, with no per-frame integration in these methods.
 * Awake must size the ring first, since emitting into an empty one does nothing. Every launch
 * draws from one random state, so the order of calls affects the result.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object_host.h"
#include "platform/core/time.h"
#include "platform/scene/fields.h"

namespace {
constexpr int kMaxCapacity = 4096;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

void ParticleEmitter::DescribeFields(FieldTable<ParticleEmitter>& t) {
  DescribeBase(t);
  t.Add("sprite", &ParticleEmitter::sprite)
      .Add("capacity", &ParticleEmitter::capacity)
      .Range(1, kMaxCapacity)
      .Add("burst", &ParticleEmitter::burst)
      .Range(0, kMaxCapacity)
      .Add("lifetime", &ParticleEmitter::lifetime)
      .Range(0, 60)
      .Add("lifetimeSpread", &ParticleEmitter::lifetimeSpread)
      .Range(0, 1)
      .Add("speed", &ParticleEmitter::speed)
      .Range(0, 1000)
      .Add("speedSpread", &ParticleEmitter::speedSpread)
      .Range(0, 1)
      .Add("direction", &ParticleEmitter::direction)
      .Range(-360, 360)
      .Add("spread", &ParticleEmitter::spread)
      .Range(0, 360)
      .Add("startSize", &ParticleEmitter::startSize)
      .Range(0, 1000)
      .Add("endSize", &ParticleEmitter::endSize)
      .Range(0, 1000)
      .Add("sizeSpread", &ParticleEmitter::sizeSpread)
      .Range(0, 1)
      .Add("startColor", &ParticleEmitter::startColor)
      .Add("endColor", &ParticleEmitter::endColor)
      .Add("gravity", &ParticleEmitter::gravity)
      .Range(-1e4, 1e4)
      .Add("drag", &ParticleEmitter::drag)
      .Range(0, 1000);
}

void ParticleEmitter::Awake() {
  // The ring is sized here once, so a later change of capacity has no effect on emission.
  mParticles.assign(static_cast<size_t>(std::clamp(capacity, 1, kMaxCapacity)), Particle{});
  // Each emitter its own sequence, the same on every run of the same scene.
  mRandom ^= static_cast<uint32_t>(capacity) * 2654435761u + static_cast<uint32_t>(burst);
}

void ParticleEmitter::OnEnable() {
  Renderer::OnEnable();
  if (burst > 0) Emit(burst, transform().position());
}

float ParticleEmitter::Signed() {
  // xorshift32: cheap, and enough for where sparks fly.
  mRandom ^= mRandom << 13;
  mRandom ^= mRandom >> 17;
  mRandom ^= mRandom << 5;
  // The top 24 bits fit a float exactly: 0 gives -1 and 16777215 gives just under 1, so the range
  // is [-1, 1).
  return static_cast<float>(mRandom >> 8) / 8388608.0f - 1.0f;
}

void ParticleEmitter::Emit(int count, Vector3 position, Vector2 carry) {
  EmitToward(count, position, direction, carry);
}

void ParticleEmitter::EmitToward(int count, Vector3 position, float directionDegrees,
                                 Vector2 carry) {
  if (mParticles.empty() || count <= 0) return;
  const float now = gameObject()->host().time().time;
  // A larger count would wrap round and overwrite particles of the same burst.
  count = std::min(count, static_cast<int>(mParticles.size()));
  for (int i = 0; i < count; ++i) {
    Particle& p = mParticles[mNext];
    // When the ring is full, the next launch replaces the oldest slot, even if its particle is
    // still alive.
    mNext = (mNext + 1) % mParticles.size();
    // Spread evenly across the arc with a little jitter, so a small burst still fills it.
    const float slot =
        count > 1 ? (static_cast<float>(i) + 0.5f) / static_cast<float>(count) - 0.5f : 0.0f;
    // With count 4 and spread 90, the slots lie at -33.75, -11.25, 11.25 and 33.75 degrees, and
    // jitter moves each by at most 11.25, so they never cross. A single particle may take any
    // angle in the arc.
    const float jitter = count > 1 ? Signed() * 0.5f / static_cast<float>(count) : Signed() * 0.5f;
    const float angle = (directionDegrees + spread * (slot + jitter)) * kDegToRad;
    const float s = speed * (1.0f + speedSpread * Signed());
    p.origin = position.xy();
    p.z = position.z;
    p.velocity = Vector2{std::cos(angle), std::sin(angle)} * s + carry;
    p.birth = now;
    // The floor keeps life above zero when lifetime is 0 or a full spread cancels it.
    p.life = std::max(1e-3f, lifetime * (1.0f + lifetimeSpread * Signed()));
    p.size = 1.0f + sizeSpread * Signed();
    // Lives vary, so a later particle may die before an earlier one; the maximum keeps the latest
    // death.
    mLastDeath = std::max(mLastDeath, now + p.life);
  }
}

void ParticleEmitter::Clear() {
  for (Particle& p : mParticles) p.life = 0.0f;
  mLastDeath = -1e9f;
}

Vector2 ParticleEmitter::PositionAt(const Particle& p, float age) const {
  if (drag > 0.0f) {
    // v' = g − k·v: v(t) = g/k + (v0 − g/k)·e^(−kt); its integral from 0 to t.
    const float k = drag;
    // With drag 2, age 1 and no gravity, decay is about 0.432, so a launch speed of 10 has covered
    // 4.32 units of its limit of 5.
    const float decay = (1.0f - std::exp(-k * age)) / k;
    const Vector2 terminal = gravity / k;
    return p.origin + terminal * age + (p.velocity - terminal) * decay;
  }
  return p.origin + p.velocity * age + gravity * (0.5f * age * age);
}

float ParticleEmitter::SizeAt(const Particle& p, float age) const {
  const float t = p.life > 0.0f ? std::clamp(age / p.life, 0.0f, 1.0f) : 1.0f;
  return p.size * (startSize + (endSize - startSize) * t);
}

Color ParticleEmitter::ColorAt(float age, float life) const {
  const float t = life > 0.0f ? std::clamp(age / life, 0.0f, 1.0f) : 1.0f;
  Color c = Color::Lerp(startColor, endColor, t);
  if (sprite)
    c = {c.r * sprite->color.r, c.g * sprite->color.g, c.b * sprite->color.b,
         c.a * sprite->color.a};
  return c;
}
