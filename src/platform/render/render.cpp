/*
 * Keeps the enabled renderers and cameras, the screen size, and brief effects worked out from
 * their start times. OnEnable appends to a list and OnDisable removes from it without disturbing
 * the rest; that order picks the main camera and breaks ties between renderers. RecordStep hands a
 * placement and its floats to a StepMotion at the end of a simulation step, and DrawnModel and
 * DrawnFloat later ask it for the values to draw. Pulse, shake and flash keep no running state, so
 * a frame can evaluate them at its own time.
 */
#include "platform/render/render.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/engine_locals.h"
#include "platform/core/time.h"
#include "platform/render/particles.h"
#include "platform/scene/fields.h"

Material* Renderer::material() {
  // The copy is made once, so replacing sharedMaterial afterwards does not change what this
  // renderer draws. With no shared material nothing is stored, and a later call tries again.
  if (!mOwnMaterial && sharedMaterial) mOwnMaterial = std::make_shared<Material>(*sharedMaterial);
  return mOwnMaterial.get();
}

namespace {
// One engine's (EngineLocals).
std::vector<Renderer*> gRenderers = (EngineLocals::Register(gRenderers), std::vector<Renderer*>());
std::vector<Renderer*>& EnabledRenderers() {
  return gRenderers;
}
}  // namespace

const std::vector<Renderer*>& Renderer::enabledRenderers() {
  return EnabledRenderers();
}
void Renderer::OnEnable() {
  EnabledRenderers().push_back(this);
}
void Renderer::OnDisable() {
  std::erase(EnabledRenderers(), this);
}

void Renderer::CarryOnFloat(int propertyId) {
  for (int i = 0; i < mCarriedFloatCount; ++i)
    if (mCarriedFloats[i] == propertyId) return;
  assert(mCarriedFloatCount < StepMotion::kMaxFloats && "too many floats carried on");
  if (mCarriedFloatCount < StepMotion::kMaxFloats)
    mCarriedFloats[mCarriedFloatCount++] = propertyId;
}

void Renderer::RecordStep(int step) {
  float floats[StepMotion::kMaxFloats] = {};
  const Material* m = drawMaterial();
  // Slot i holds the float listed at mCarriedFloats[i], and DrawnFloat reads it back by the same
  // index, so entries must keep their places once added.
  for (int i = 0; i < mCarriedFloatCount; ++i)
    floats[i] = m ? m->GetFloat(mCarriedFloats[i]) : 0.0f;
  mMotion.Record(step, transform().localToWorldMatrix(), floats, mCarriedFloatCount);
}

Matrix4x4 Renderer::DrawnModel(int step, float ahead) const {
  return mMotion.Model(transform().localToWorldMatrix(), step, ahead);
}

float Renderer::DrawnFloat(int propertyId, int step, float ahead) const {
  const Material* m = drawMaterial();
  const float current = m ? m->GetFloat(propertyId) : 0.0f;
  for (int i = 0; i < mCarriedFloatCount; ++i)
    if (mCarriedFloats[i] == propertyId) return mMotion.Float(i, current, step, ahead);
  return current;
}

void MeshFilter::SetQuad(Vector2 size) {
  auto quad = std::make_shared<Mesh>();
  const float hx = size.x * 0.5f, hy = size.y * 0.5f;
  quad->vertices = {{-hx, -hy, 0}, {hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}};
  quad->colors.assign(4, Color{});
  quad->uvs[0] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  quad->triangles = {0, 2, 1, 2, 3, 1};
  // Counting on from the replaced mesh gives the new one a different version, although it is a
  // separate object.
  quad->version = mesh ? mesh->version + 1 : 1;
  mesh = std::move(quad);
}

void MeshFilter::DescribeFields(FieldTable<MeshFilter>& t) {
  t.AddSetter("quad", &MeshFilter::SetQuad).Range(0, 1e5);
}

template <class T>
void Renderer::DescribeBase(FieldTable<T>& t) {
  t.Add("material", &T::sharedMaterial).Add("sortingOrder", &T::sortingOrder).Range(-32768, 32767);
}

// The template's body is visible only in this source file, so the instance for ParticleEmitter,
// which is not used here, has to be instantiated explicitly.
template void Renderer::DescribeBase<ParticleEmitter>(FieldTable<ParticleEmitter>& t);

void MeshRenderer::DescribeFields(FieldTable<MeshRenderer>& t) {
  DescribeBase(t);
}

void SpriteRenderer::DescribeFields(FieldTable<SpriteRenderer>& t) {
  DescribeBase(t);
  t.Add("sprite", &SpriteRenderer::sprite)
      .Add("color", &SpriteRenderer::color)
      .Add("flipX", &SpriteRenderer::flipX);
}

void SpriteRenderer::SetPulse(Vector2 axis, float amount, float start, float duration) {
  const float length = axis.Magnitude();
  // A zero axis has no direction, and dividing by its length would give NaN, so it falls back to
  // +x.
  mPulse = {length > 0.0f ? axis / length : Vector2{1.0f, 0.0f}, amount, start, duration};
}

float SpriteRenderer::PulseScaleAt(float now) const {
  const float age = now - mPulse.start;
  if (!(mPulse.duration > 0.0f) || age < 0.0f || age >= mPulse.duration) return 1.0f;
  const float left = 1.0f - age / mPulse.duration;
  // With amount 0.5, halfway through, left is 0.5 and the scale is 1 + 0.5 × 0.25 = 1.125. The
  // floor of 0.2 keeps a strong squash from reaching zero or going negative, where the inverse
  // scale across the axis would break down.
  return std::max(0.2f, 1.0f + mPulse.amount * left * left);
}

void TrailRenderer::DescribeFields(FieldTable<TrailRenderer>& t) {
  DescribeBase(t);
  t.Add("time", &TrailRenderer::time)
      .Range(0, 60)
      .Add("startWidth", &TrailRenderer::startWidth)
      .Range(0, 1000)
      .Add("endWidth", &TrailRenderer::endWidth)
      .Range(0, 1000)
      .Add("startColor", &TrailRenderer::startColor)
      .Add("endColor", &TrailRenderer::endColor)
      .Add("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Range(0, 1000);
}

void TrailRenderer::LateUpdate() {
  const float now = gameObject()->host().time().time;
  // Old points go before the distance test, so a still object gets a fresh point as soon as its
  // last one expires. With minVertexDistance above zero, a still trail settles at one point, too
  // few for the render queue to draw.
  std::erase_if(mPoints, [&](const Point& p) { return now - p.birth > time; });
  const Vector3 pos = transform().position();
  if (mPoints.empty() || (pos - mPoints.back().position).Magnitude() >= minVertexDistance)
    mPoints.push_back({pos, now});
}

// Cameras in the order they were enabled; main() is the first still enabled.
namespace {
// Both belong to one engine (EngineLocals): a level proved headless has its own camera and
// the default screen, whatever the window the game shows in.
std::vector<Camera*> gCameras = (EngineLocals::Register(gCameras), std::vector<Camera*>());
std::vector<Camera*>& Cameras() {
  return gCameras;
}
struct ScreenSize {
  int width = 720;
  int height = 1280;
};
ScreenSize gScreen = (EngineLocals::Register(gScreen), ScreenSize());
}  // namespace

void Camera::OnEnable() {
  Cameras().push_back(this);
}
void Camera::OnDisable() {
  std::erase(Cameras(), this);
}

Camera* Camera::main() {
  return Cameras().empty() ? nullptr : Cameras().front();
}

void Camera::RecordStep(int step) {
  // The view size travels as carried float 0, the slot DrawnModel reads.
  mMotion.Record(step, transform().localToWorldMatrix(), &orthographicSize, 1);
}

Matrix4x4 Camera::DrawnModel(int step, float ahead, float& size) const {
  size = mMotion.Float(0, orthographicSize, step, ahead);
  return mMotion.Model(transform().localToWorldMatrix(), step, ahead);
}

void Camera::Shake(float amplitude, float start, float duration) {
  mShakeAmplitude = amplitude;
  mShakeStart = start;
  mShakeDuration = duration;
}

void Camera::Flash(Color color, float start, float duration) {
  mFlashColor = color;
  mFlashStart = start;
  mFlashDuration = duration;
}

Vector2 Camera::ShakeOffset(float now) const {
  const float age = now - mShakeStart;
  // The negated test also treats a NaN duration as no shake, and it keeps a zero duration out of
  // the division below.
  if (!(mShakeDuration > 0.0f) || age < 0.0f || age >= mShakeDuration) return {};
  const float left = 1.0f - age / mShakeDuration;
  const float a = mShakeAmplitude * left * left;
  // Two unrelated frequencies, so the view wanders rather than swinging on a line.
  constexpr float kTwoPi = 6.28318530718f;
  // The 1.3 phase starts y at about 0.96 of the amplitude while x starts at 0, so the view is
  // displaced from the first moment.
  return {a * std::sin(kTwoPi * 23.0f * age), a * std::sin(kTwoPi * 31.0f * age + 1.3f)};
}

Color Camera::FlashColor(float now) const {
  const float age = now - mFlashStart;
  if (!(mFlashDuration > 0.0f) || age < 0.0f || age >= mFlashDuration) return {0, 0, 0, 0};
  const float left = 1.0f - age / mFlashDuration;
  // Only alpha falls, with the square of the time left: from 0.8 it is down to 0.2 halfway
  // through.
  return {mFlashColor.r, mFlashColor.g, mFlashColor.b, mFlashColor.a * left * left};
}

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
}

PixelRect Camera::ViewColumn(int width, int height) const {
  return PlayColumn(width, height, minAspect, maxAspect);
}

PixelRect PlayColumn(int width, int height, float minAspect, float maxAspect) {
  width = std::max(1, width);
  height = std::max(1, height);
  PixelRect r{0, 0, width, height};
  const double aspect = static_cast<double>(width) / height;
  if (maxAspect > 0.0f && aspect > maxAspect) {
    // A 1920 × 1080 picture with maxAspect 0.5625 gives 607.5, rounded to 608, and x below becomes
    // 656.
    r.width = std::max(1, static_cast<int>(std::lround(height * double{maxAspect})));
    if (r.width >= width - 1) r.width = width;
  } else if (minAspect > 0.0f && aspect < minAspect) {
    // A 1000 × 3000 picture with minAspect 0.5 gets a band 2000 high, with y at 500.
    r.height = std::max(1, static_cast<int>(std::lround(width / double{minAspect})));
    if (r.height >= height - 1) r.height = height;
  }
  // When the remainder is odd, the extra pixel falls on the right or at the top.
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

void Camera::DescribeFields(FieldTable<Camera>& t) {
  t.Add("orthographicSize", &Camera::orthographicSize)
      .Range(0.01, 1e5)
      .Add("minAspect", &Camera::minAspect)
      .Range(0, 100)
      .Add("maxAspect", &Camera::maxAspect)
      .Range(0, 100)
      .Add("backgroundColor", &Camera::backgroundColor);
}

int Screen::width() {
  return gScreen.width;
}
int Screen::height() {
  return gScreen.height;
}
void Screen::SetSize(int width, int height) {
  // At least one pixel each way, so aspect() stays above zero.
  gScreen.width = std::max(1, width);
  gScreen.height = std::max(1, height);
}
