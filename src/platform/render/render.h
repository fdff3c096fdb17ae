// Render components: mesh holder and renderer, sprite renderer, trail and the orthographic
// camera. They hold what is drawn; a backend's renderer draws them in the frame's render step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/draw_context.h"
#include "platform/render/mesh.h"
#include "platform/render/step_motion.h"
#include "platform/scene/assets.h"

template <class T>
class FieldTable;

/// What a renderer draws; fixed by its class, so a frame sorts renderers without casts.
/// Canvas is a UI canvas (platform/ui): its widgets are drawn by the backend's UI drawer.
/// Particles is a ParticleEmitter (particles.h): its live particles in one batch.
enum class RenderKind : uint8_t { Mesh, Sprite, Trail, Canvas, Particles };

/// Where a renderer draws. World renderers are seen through the main camera (world units);
/// screen renderers are drawn after them, on top, with their objects placed in screen pixels
/// (origin bottom left, +y up), ordered by sortingOrder only.
enum class RenderSpace : uint8_t { World, Screen };

/// Base of everything drawn. Enabled renderers on active objects are drawn, ordered by world z
/// (larger z further back), then by sortingOrder.
class Renderer : public Component {
 public:
  std::shared_ptr<Material> sharedMaterial;
  int sortingOrder = 0;
  /// Set before the renderer is enabled (a screen-space widget sets it in its constructor).
  RenderSpace space = RenderSpace::World;

  RenderKind kind() const { return mKind; }

  /// This renderer's own material: copied from the shared one on first use, so property
  /// changes do not reach other renderers. nullptr when there is no material at all.
  Material* material();
  /// What is drawn with: the own copy if made, else the shared material.
  const Material* drawMaterial() const {
    return mOwnMaterial ? mOwnMaterial.get() : sharedMaterial.get();
  }

  template <class T>
  static void DescribeBase(FieldTable<T>& t);

  /// Renderers that are enabled on active objects, in the order they became so. The backend's
  /// renderer draws from this list; it changes only in OnEnable and OnDisable.
  static const std::vector<Renderer*>& enabledRenderers();

  /// Draws float `propertyId` of this renderer's material carried on between steps like its
  /// placement (a wall's reveal, a gradient's bound). At most StepMotion::kMaxFloats of them.
  void CarryOnFloat(int propertyId);
  /// Records the state a world renderer ends simulation step `step` in (the engine calls it).
  void RecordStep(int step);
  /// Where to draw it `ahead` steps past step `step`, the last one run (StepMotion).
  Matrix4x4 DrawnModel(int step, float ahead) const;
  /// Material float `propertyId` as drawn `ahead` steps past step `step`.
  float DrawnFloat(int propertyId, int step, float ahead) const;

 protected:
  explicit Renderer(RenderKind kind) : mKind(kind) {}
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Material> mOwnMaterial;
  RenderKind mKind;
  StepMotion mMotion;
  int mCarriedFloats[StepMotion::kMaxFloats] = {};
  int mCarriedFloatCount = 0;
};

/// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;

  /// Replaces the mesh with a quad of `size` world units centred on the object, uv (0, 0) at
  /// its bottom left and (1, 1) at its top right, white vertex colours. Authored as "quad".
  void SetQuad(Vector2 size);

  static void DescribeFields(FieldTable<MeshFilter>& t);
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() : Renderer(RenderKind::Mesh) {}
  static void DescribeFields(FieldTable<MeshRenderer>& t);
};

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() : Renderer(RenderKind::Sprite) {}
  std::shared_ptr<const Sprite> sprite;
  Color color;
  bool flipX = false;
  static void DescribeFields(FieldTable<SpriteRenderer>& t);

  /// A brief change of the drawn shape, never of the object: stretched along `axis` by
  /// 1 + `amount` (squashed for a negative amount) and across it by the inverse, so the area
  /// stays; easing back to round over `duration` seconds of game time from `start`.
  struct Pulse {
    Vector2 axis{1.0f, 0.0f};  // unit length
    float amount = 0.0f;
    float start = 0.0f;
    float duration = 0.0f;
  };
  void SetPulse(Vector2 axis, float amount, float start, float duration);
  const Pulse& pulse() const { return mPulse; }
  /// The pulse's scale along its axis at game time `now`: 1 when there is none or it is over.
  float PulseScaleAt(float now) const;

 private:
  Pulse mPulse;
};

/// A ribbon following its object: a point per frame while moving, each fading out after `time`.
class TrailRenderer : public Renderer {
 public:
  struct Point {
    Vector3 position;
    float birth;  // game time
  };
  float time = 0.4f;  // seconds a point lives
  float startWidth = 0.3f;
  float endWidth = 0.0f;
  Color startColor{1, 1, 1, 0.6f};
  Color endColor{1, 1, 1, 0.0f};
  float minVertexDistance = 0.05f;

  TrailRenderer() : Renderer(RenderKind::Trail) {}

  /// Removes every point: the trail restarts from where the object is now.
  void Clear() { mPoints.clear(); }
  const std::vector<Point>& points() const { return mPoints; }

  static void DescribeFields(FieldTable<TrailRenderer>& t);

 protected:
  void LateUpdate() override;

 private:
  std::vector<Point> mPoints;
};

/// A rectangle of whole pixels, origin bottom left.
struct PixelRect {
  int x = 0, y = 0, width = 1, height = 1;
  bool operator==(const PixelRect&) const = default;
};

/// The centred part of a `width` x `height` picture whose aspect (width / height) lies in
/// [minAspect, maxAspect]: the whole picture when it does (or when the range is 0, 0), a
/// full-height column of maxAspect when the picture is wider (pillar-boxed), a full-width band
/// of minAspect when it is narrower (letter-boxed). A column within a pixel of the picture's
/// width or height takes the whole of it, so rounding never leaves a one-pixel bar.
PixelRect PlayColumn(int width, int height, float minAspect, float maxAspect);

/// An orthographic camera looking down -z at the x-y plane.
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;  // half the visible height, world units
  Color backgroundColor{0.05f, 0.05f, 0.1f, 1.0f};
  /// The range of screen shapes (width / height) the view is designed for; a window outside it
  /// shows the view in a centred column of the nearest shape, with what the camera's own
  /// children draw (the backdrop) extended over the rest. 0 and 0: any shape, no column.
  float minAspect = 0.0f;
  float maxAspect = 0.0f;

  /// Width / height of the screen it draws to.
  float aspect() const;
  /// The part of a `width` x `height` picture this camera's view takes (PlayColumn).
  PixelRect ViewColumn(int width, int height) const;

  /// Shakes the view as drawn by up to `amplitude` world units, dying away over `duration`
  /// seconds of game time from `start`. Only the picture moves: the camera's transform, and
  /// everything worked out from it, stays where it is.
  void Shake(float amplitude, float start, float duration);
  /// Covers the world's picture with `color`, its alpha fading to 0 over `duration` seconds
  /// of game time from `start`.
  void Flash(Color color, float start, float duration);
  /// The view's offset at game time `now`, world units; zero when it is not shaking.
  Vector2 ShakeOffset(float now) const;
  /// The flash at `now`; alpha 0 when there is none.
  Color FlashColor(float now) const;

  /// Records the camera's placement and size at the end of simulation step `step`.
  void RecordStep(int step);
  /// Its placement, and (through `size`) orthographicSize, as drawn `ahead` steps past `step`.
  Matrix4x4 DrawnModel(int step, float ahead, float& size) const;
  /// The first enabled camera on an active object, or nullptr.
  static Camera* main();

  static void DescribeFields(FieldTable<Camera>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  StepMotion mMotion;
  float mShakeAmplitude = 0.0f, mShakeStart = 0.0f, mShakeDuration = 0.0f;
  Color mFlashColor{0, 0, 0, 0};
  float mFlashStart = 0.0f, mFlashDuration = 0.0f;
};

/// Size of the screen the game sees in pixels, set by the backend: the window, or the main
/// camera's column of it (Camera::ViewColumn).
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
};
