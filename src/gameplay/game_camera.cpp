/*
 * Fits the camera to the screen's shape, scrolls two tiled background layers and feeds values to
 * the background material. Awake must run first: it looks up the camera and the shader property
 * ids, measures the tile height and makes the second copy of each layer. LateUpdate then sets the
 * camera size and places both tiles of each layer from the camera's height and the time. Other
 * code reaches the object through the static active pointer, which the latest Awake sets.
 */
#include "gameplay/game_camera.h"

#include <cmath>

#include "platform/core/engine_locals.h"
#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/render/render.h"
#include "platform/scene/fields.h"
#include "platform/scene/scene.h"

// The comma expression registers the static with EngineLocals and then yields nullptr as its
// starting value.
GameCamera* GameCamera::msActive = (EngineLocals::Register(GameCamera::msActive), nullptr);

void GameCamera::DescribeFields(FieldTable<GameCamera>& t) {
  t.Add("m_DesignWidth", &GameCamera::m_DesignWidth)
      .Range(1, 1e5)
      .Add("m_DesignHeight", &GameCamera::m_DesignHeight)
      .Range(1, 1e5)
      .Add("m_OrtographicSize", &GameCamera::m_OrtographicSize)
      .Range(0.01, 1e5)
      .Add("m_Renderer", &GameCamera::m_Renderer)
      .Add("m_DynamicBackground", &GameCamera::m_DynamicBackground)
      .Add("m_FrontLayer", &GameCamera::m_FrontLayer)
      .Add("m_MoveFactFrontLayer", &GameCamera::m_MoveFactFrontLayer)
      .Range(-100, 100)
      .Add("m_TimeFactFrontLayer", &GameCamera::m_TimeFactFrontLayer)
      .Range(-1000, 1000)
      .Add("m_BackLayer", &GameCamera::m_BackLayer)
      .Add("m_MoveFactBackLayer", &GameCamera::m_MoveFactBackLayer)
      .Range(-100, 100)
      .Add("m_TimeFactBackLayer", &GameCamera::m_TimeFactBackLayer)
      .Range(-1000, 1000)
      // Each background layer is tiled by a second copy of itself.
      .Spawns([](const GameCamera& c, std::vector<Spawn>& out) {
        // This must match the Instantiate calls in Awake: one copy for each layer that is set.
        for (const GameObject* layer : {c.m_FrontLayer, c.m_BackLayer})
          if (layer) out.push_back({nullptr, layer, 1});
      });
}

void GameCamera::Awake() {
  msActive = this;
  mCamera = GetComponent<Camera>();
  if (!mCamera)
    Debug::LogContentError("GameCamera on \"" + gameObject()->name() +
                           "\": the object has no Camera" + ContentOrigin(*gameObject()));
  // Taken here because LateUpdate overwrites orthographicSize for the screen's shape. An authored
  // size of 5 gives tiles 10 high; without a camera the height is 0 and PlaceLayer does nothing.
  mBackgroundSizeY = mCamera ? 2.0f * mCamera->orthographicSize : 0.0f;
  mLowerBoundId = Shader::PropertyToID("_LowerBound");
  mHueId = Shader::PropertyToID("_Hue");
  // The gradient follows the camera in every frame, between steps too.
  if (m_Renderer) m_Renderer->CarryOnFloat(mLowerBoundId);
  Engine& engine = gameObject()->engine();
  if (m_FrontLayer) m_BackgroundLayerFront2 = engine.Instantiate(*m_FrontLayer, gameObject());
  if (m_BackLayer) m_BackgroundLayerBack2 = engine.Instantiate(*m_BackLayer, gameObject());
}

void GameCamera::OnDestroy() {
  // A newer camera may have become active already, and its pointer must survive this one's end.
  if (msActive == this) msActive = nullptr;
}

void GameCamera::LateUpdate() {
  if (mCamera) {
    const float designAspect = m_DesignWidth / m_DesignHeight;
    // Keeps the visible width constant. With the 640 by 960 design and size 5 the half-width is
    // 3.33; a screen of aspect 0.5 gets size 5 / 0.75 = 6.67, and 6.67 × 0.5 is 3.33 again.
    mCamera->orthographicSize = m_OrtographicSize / (mCamera->aspect() / designAspect);
  }
  if (m_FrontLayer)
    PlaceLayer(m_FrontLayer, m_BackgroundLayerFront2, m_MoveFactFrontLayer, m_TimeFactFrontLayer,
               3.0f);
  if (m_BackLayer)
    PlaceLayer(m_BackLayer, m_BackgroundLayerBack2, m_MoveFactBackLayer, m_TimeFactBackLayer, 2.0f);
}

void GameCamera::PlaceLayer(GameObject* layer, GameObject* copy, float moveFactor, float timeFactor,
                            float z) const {
  if (mBackgroundSizeY <= 0.0f) return;
  const float y = transform().localPosition().y;
  const float v = Time::time() * timeFactor - y * moveFactor;
  // The remainder after whole tile heights, kept in [0, size) despite rounding.
  float r = v - std::floor(v / mBackgroundSizeY) * mBackgroundSizeY;
  // With tiles 10 high, v = 12.5 gives r = 2.5, so the tiles sit at -7.5 and 2.5; v = -3 gives r =
  // 7. A tiny negative v can round up to exactly 10, which becomes 0 here.
  if (r >= mBackgroundSizeY) r -= mBackgroundSizeY;
  if (r < 0.0f) r = 0.0f;
  layer->transform().SetLocalPosition({0.0f, r - mBackgroundSizeY, z});
  if (copy) copy->transform().SetLocalPosition({0.0f, r, z});
}

void GameCamera::SetBackdropHue(float turns) {
  if (!m_Renderer) return;
  Material* m = m_Renderer->material();
  // Writes only on a change. The id comes from Awake, so that has to run before this call.
  if (m && m->GetFloat(mHueId) != turns) m->SetFloat(mHueId, turns);
}

void GameCamera::UpdateGradient(float lowerBound) {
  if (!m_Renderer || !m_DynamicBackground) return;
  if (Material* m = m_Renderer->material()) m->SetFloat(mLowerBoundId, -lowerBound);
}
