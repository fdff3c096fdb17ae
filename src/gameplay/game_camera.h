// The game camera: keeps the game's width on every screen shape, scrolls two background layers
// with parallax and drift, and feeds the background gradient. The ball places it (camera_follow.h).
#pragma once

#include "platform/core/object.h"

class Camera;
class MeshRenderer;
template <class T>
class FieldTable;

/// Behaviour on the camera object of the persistent scene; survives level changes.
///
/// Each layer is shown as two tiles one above the other (the authored layer and a copy made at
/// creation), each `2 × orthographicSize` (as authored) high, which slide up with time, move
/// down against the camera's rise in proportion to their move factor, and jump back by one tile
/// when they have slid a whole tile.
class GameCamera : public Component {
 public:
  float m_DesignWidth = 640.0f;        // design screen width
  float m_DesignHeight = 960.0f;       // design screen height
  float m_OrtographicSize = 5.0f;      // half-height in world units at the design aspect ratio
  MeshRenderer* m_Renderer = nullptr;  // non-owning: the gradient background; may be absent
  bool m_DynamicBackground = true;     // whether the gradient follows the ball
  GameObject* m_FrontLayer = nullptr;  // non-owning: a child of the camera object; may be absent
  float m_MoveFactFrontLayer = 1.0f;   // layer movement per unit of camera height
  float m_TimeFactFrontLayer = 1.0f;   // drift, world units per second
  GameObject* m_BackLayer = nullptr;
  float m_MoveFactBackLayer = 0.5f;
  float m_TimeFactBackLayer = 0.5f;

  /// The current game camera, or nullptr.
  static GameCamera* Active() { return msActive; }
  /// The camera component on this object (nullptr if it has none).
  Camera* camera() const { return mCamera; }
  /// Sets the background material's "_LowerBound" to -lowerBound (lowerBound: how far up the
  /// level the ball is, 0 to 1), on the renderer's own material copy. Does nothing without a
  /// renderer or when the background is not dynamic.
  void UpdateGradient(float lowerBound);
  /// Turns the background gradient's colours by `turns` round the colour wheel (0: as drawn).
  void SetBackdropHue(float turns);

  GameObject* backgroundLayerFront2() const { return m_BackgroundLayerFront2; }
  GameObject* backgroundLayerBack2() const { return m_BackgroundLayerBack2; }
  float backgroundSizeY() const { return mBackgroundSizeY; }

  static void DescribeFields(FieldTable<GameCamera>& t);

 protected:
  /// Becomes Active, finds the camera, takes the tile height from its authored size and copies
  /// each layer as the layer's second tile (a child of this object, same world placement).
  void Awake() override;
  /// Fits the camera to the screen, then places the layer tiles for this frame's camera
  /// height and time. Runs after every Update, so it sees where the ball put the camera.
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void PlaceLayer(GameObject* layer, GameObject* copy, float moveFactor, float timeFactor,
                  float z) const;

  static GameCamera* msActive;

  int mLowerBoundId = -1;
  int mHueId = -1;
  GameObject* m_BackgroundLayerFront2 = nullptr;  // non-owning: second front tile
  GameObject* m_BackgroundLayerBack2 = nullptr;   // non-owning: second back tile
  float mBackgroundSizeY = 0.0f;                  // one tile's height, world units
  Camera* mCamera = nullptr;                      // non-owning
};
