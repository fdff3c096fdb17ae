#include "platform/backends/backend_template.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/temp_dir.h"

// The template a new backend starts from drives the engine's frames as a backend must, and says
// so in the log when asked for a picture it cannot make.
TEST(BackendTemplate, DrivesFramesAndReportsThatItDrawsNoPicture) {
  TempDir dir;
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  engine.log().SetEcho(false, false);
  TemplateBackend backend;
  backend.AttachApplicationPause(engine.applicationPause());
  int renders = 0;
  engine.SetRenderCallback([&] {
    backend.Render(engine.drawContext());
    ++renders;
  });
  for (int frame = 1; frame <= 3; ++frame) {
    engine.input().BeginFrame();
    ASSERT_TRUE(backend.PollEvents(engine.input(), frame));
    engine.Frame(backend.FrameTime());
  }
  EXPECT_EQ(renders, 3);
  EXPECT_EQ(engine.time().frameCount, 3);
  EXPECT_FALSE(backend.RenderPicture(engine.drawContext(), 8, 8, "shot.png"));
  EXPECT_TRUE(engine.log().Contains("GL: no picture to write to shot.png"));
}
