// A GL test fixture: one offscreen SDL window with a GLES 3 context shared by the suite, and a
// fresh engine per test with a camera. Tests place objects, draw one frame and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "support/offscreen_backend.h"

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

inline void PrintTo(const Rgba& c, std::ostream* os) {
  *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

class GlTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 400;
  static constexpr Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};

  static void SetUpTestSuite() {
    msBackend = CreateOffscreenBackend(kWidth, kHeight, msSkipReason).release();
  }
  static void TearDownTestSuite() {
    delete msBackend;
    msBackend = nullptr;
  }

 protected:
  void SetUp() override {
    if (!msBackend) GTEST_SKIP() << "no GL context can be created here: " << msSkipReason;
    msBackend->MakeCurrent();
    EngineConfig config;
    config.registerTypes = RegisterGameTypes;
    mEngine = std::make_unique<Engine>(config);
    mEngine->log().SetEcho(true, false);
    GameObject* cam = mEngine->CreateObject("Camera");
    mCamera = cam->AddComponent<Camera>();
    mCamera->orthographicSize = 5.0f;
    mCamera->backgroundColor = kBackground;
  }
  void TearDown() override { mEngine.reset(); }

  /// Draws one frame and keeps its pixels.
  void Draw() {
    msBackend->Render(mEngine->drawContext());
    ASSERT_TRUE(msBackend->ReadPixels(mPixels, mPixelsWidth, mPixelsHeight));
  }

  /// The drawn colour at a world point, through the camera used for the last frame.
  Rgba At(Vector2 world) const {
    const Vector3 c = mCamera->transform().position();
    const float halfH = mCamera->orthographicSize;
    const float halfW =
        halfH * static_cast<float>(mPixelsWidth) / static_cast<float>(mPixelsHeight);
    const int px = static_cast<int>((world.x - c.x + halfW) / (2 * halfW) * mPixelsWidth);
    const int pyUp = static_cast<int>((world.y - c.y + halfH) / (2 * halfH) * mPixelsHeight);
    const int py = mPixelsHeight - 1 - pyUp;  // rows are stored from the top
    if (px < 0 || py < 0 || px >= mPixelsWidth || py >= mPixelsHeight) return {-1, -1, -1, -1};
    const uint8_t* p = &mPixels[(static_cast<size_t>(py) * mPixelsWidth + px) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  /// Whether anything brighter than the black background was drawn there.
  bool Drawn(Vector2 world) const {
    const Rgba c = At(world);
    return c.r + c.g + c.b > 30;
  }

  Engine& engine() { return *mEngine; }

  static inline SdlBackend* msBackend = nullptr;
  static inline std::string msSkipReason;
  std::unique_ptr<Engine> mEngine;
  Camera* mCamera = nullptr;
  std::vector<uint8_t> mPixels;
  int mPixelsWidth = 0, mPixelsHeight = 0;
};
