/*
 * Checks the JSON-lines input script on its own and then driving a real game. The first tests only
 * parse text and ask SpaceHeld about single frames. The later ones use ScriptedRun, which writes a
 * one-button scene, starts a headless GameApp on it, hands over the parsed script and ticks frame
 * by frame while counting clicks. A click therefore has to pass through the app's own input
 * handling and UI.
 */
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_app.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/ui/selectable.h"
#include "support/temp_dir.h"

TEST(InputScript, ParseErrorsNameTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"frame\": 1, \"tap\": \"A\"}\n{\"frame\": 2, \"tap\": 3}",
       "line 2: \"tap\" names a UI object"},
      {"\n{frame: 1}", "line 2: not valid JSON"},
      {"{\"tap\": \"A\"}", "line 1: \"frame\" must be a frame number from 1"},
      {"{\"frame\": 0, \"tap\": \"A\"}", "line 1: \"frame\" must be a frame number from 1"},
      {"{\"frame\": 1, \"touch\": \"press\", \"x\": 0, \"y\": 0}", "\"touch\" is \"down\""},
      {"{\"frame\": 1, \"touch\": \"down\", \"x\": 0.5}", "a touch needs \"y\""},
      {"{\"frame\": 1, \"key\": \"Enter\", \"down\": true}",
       "\"key\" is one of \"Escape\", \"Space\""},
      {"{\"frame\": 1, \"button\": \"X\", \"down\": true}", "\"button\" is one of \"A\", \"B\""},
      {"{\"frame\": 1, \"button\": \"A\"}", "a button needs \"down\""},
      {"{\"frame\": 1, \"key\": \"Tab\", \"button\": \"A\", \"down\": true}", "exactly one of"},
      {"{\"frame\": 1, \"key\": \"Space\"}", "a key needs \"down\""},
      {"{\"frame\": 1, \"tap\": \"A\", \"key\": \"Space\", \"down\": true}", "exactly one of"},
      {"{\"frame\": 1, \"tap\": \"A\", \"when\": 2}", "unknown field \"when\""},
      // Frame numbers past the last one whose next frame is still a number, and ones that
      // would wrap into range when cut to 32 bits.
      {"{\"frame\": 2147483647, \"tap\": \"A\"}",
       "from 1 to 2147483646: 2147483647 is out of range"},
      {"{\"frame\": 4294967301, \"tap\": \"A\"}",
       "from 1 to 2147483646: 4294967301 is out of range"},
      {"{\"frame\": 18446744073709551615, \"tap\": \"A\"}", "18446744073709551615 is out of range"},
      {"{\"frame\": -4294967295, \"tap\": \"A\"}", "-4294967295 is out of range"},
      {"{\"frame\": 1.5, \"tap\": \"A\"}", "\"frame\" must be a frame number from 1"},
      // Touches are fractions of the window, finite and at most one window past its edges.
      {"{\"frame\": 1, \"touch\": \"down\", \"x\": 1e308, \"y\": 0}",
       "\"x\" 1e+308 is out of range"},
      {"{\"frame\": 1, \"touch\": \"down\", \"x\": 0.5, \"y\": -1.01}",
       "\"y\" -1.01 is out of range"},
      {"{\"frame\": 1, \"touch\": \"move\", \"x\": 2.0001, \"y\": 0.5}",
       "\"x\" 2.0001 is out of range"},
  };
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
    // Each expected text is only a part of the message, so wording around it may change without
    // breaking the case.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
}

// A hold includes its down frame and excludes its up frame: down at 5 and up at 8 holds frames 5,
// 6 and 7. The press at 20 has no release and so has no end.
TEST(InputScript, SpaceIsHeldFromItsDownFrameToBeforeItsUpFrame) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(R"({"frame": 5, "key": "Space", "down": true}
{"frame": 8, "key": "Space", "down": false}
{"frame": 20, "key": "Space", "down": true})",
                           error))
      << error;
  for (int f : {4, 8, 19}) EXPECT_FALSE(script.SpaceHeld(f)) << f;
  for (int f : {5, 7, 20, 500}) EXPECT_TRUE(script.SpaceHeld(f)) << f;
}

TEST(InputScript, TheLastFramesAreUsableToTheEnd) {
  InputScript script;
  std::string error;
  // The lines are deliberately not in frame order, and parsing must accept that. 2147483646 is the
  // largest frame whose successor still fits in an int. The touch at x -1 and y 2 sits exactly on
  // the allowed limits, one window past the left and bottom edges.
  ASSERT_TRUE(script.Parse(R"({"frame": 2147483646, "tap": "A"}
{"frame": 2000000000, "key": "Space", "down": true}
{"frame": 1, "touch": "down", "x": -1, "y": 2})",
                           error))
      << error;
  // A Space never let go stays held to the last frame, however late it went down.
  for (int f : {2000000000, 2147483646}) EXPECT_TRUE(script.SpaceHeld(f)) << f;
  EXPECT_FALSE(script.SpaceHeld(1999999999));
}

namespace {

/// A run of a scene with a button "Go" and, when `overlay`, a full-screen blocker above it.
struct ScriptedRun {
  // "Fade" comes after "Go" among the canvas's children, which places it on top, and it is
  // stretched over the whole canvas. Its colour has zero alpha, so when active it can block a tap
  // without being visible.
  explicit ScriptedRun(bool overlay) {
    dir.Write("s.json", std::string(R"({"name": "s", "objects": [{"name": "Canvas",
      "components": [{"type": "Canvas"}], "children": [
      {"name": "Go", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "pivot": [0, 1], "sizeDelta": [360, 320]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Fade", "active": )") +
                            (overlay ? "true" : "false") + R"(, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [0, 0, 0, 0]}]}]}]})");
    Options o;
    o.headless = true;
    o.scene = (dir / "s.json").string();
    app = std::make_unique<GameApp>(o);
    // The touch fractions in the tests are worked out for this size; changing it moves them
    // relative to the fixed 360 × 320 button.
    Screen::SetSize(720, 1280);
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // start is only recorded here.
    EXPECT_EQ(app->Start(std::make_unique<HeadlessBackend>(1.0f / 60.0f, nullptr)), 0);
    // The scene has to be loaded by Start before the button can be looked up; Canvas is its only
    // root object.
    auto* go = app->engine()
                   .scenes()
                   .loadedScenes()[0]
                   ->GetRootGameObjects()[0]
                   ->FindInChildren("Go")
                   ->GetComponent<Button>();
    // The callback captures this, so a ScriptedRun must stay where it was built for as long as the
    // subscription lives.
    clicked = go->onClick.Subscribe([this] { ++clicks; });
  }
  /// Runs `frames` frames of `script`; false when a frame stopped the run.
  bool Run(const std::string& text, int frames) {
    auto script = std::make_shared<InputScript>();
    std::string error;
    EXPECT_TRUE(script->Parse(text, error)) << error;
    // The script goes in after Start and before the first Tick of this call, so its early frames
    // are not missed.
    app->SetInputScript(script);
    for (int i = 0; i < frames; ++i)
      if (!app->Tick()) return false;
    return true;
  }
  TempDir dir;
  std::unique_ptr<GameApp> app;
  int clicks = 0;
  // Declared last and so destroyed first, while the app that owns the button still exists.
  Subscription clicked;
};

}  // namespace

TEST(InputScript, TapsGoThroughTheRealPointerPath) {
  for (bool overlay : {false, true}) {
    ScriptedRun run(overlay);
    EXPECT_TRUE(run.Run(R"({"frame": 2, "tap": "Canvas/Go"})", 5));
    EXPECT_EQ(run.clicks, overlay ? 0 : 1);  // a transparent overlay takes the tap
  }
}

TEST(InputScript, TouchesAreFractionsOfTheWindowFromTheTopLeft) {
  ScriptedRun run(false);
  // "Go" covers the top-left quarter: 360 × 320 units of a 720 × 1280 window.
  EXPECT_TRUE(run.Run(R"({"frame": 2, "touch": "down", "x": 0.25, "y": 0.1}
{"frame": 3, "touch": "up", "x": 0.25, "y": 0.1}
{"frame": 4, "touch": "down", "x": 0.25, "y": 0.9}
{"frame": 5, "touch": "up", "x": 0.25, "y": 0.9})",
                      8));
  // The first touch is at pixel (180, 128), inside the button; the second is at (180, 1152), far
  // below it. Only the first press and release makes a click.
  EXPECT_EQ(run.clicks, 1);
}

TEST(InputScript, ATapOnAMissingOrHiddenObjectStopsTheRunWithExitTwo) {
  // "Nope" is not in the scene at all, while "Fade" exists but is inactive because the run has no
  // overlay. Both must stop the run.
  for (const char* target : {"Canvas/Nope", "Canvas/Fade"}) {
    ScriptedRun run(false);
    testing::internal::CaptureStderr();
    // Five frames are asked for, but the tap in frame 2 cannot be carried out, so Run must end
    // early with false.
    EXPECT_FALSE(run.Run(std::string(R"({"frame": 2, "tap": ")") + target + "\"}", 5));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(target), std::string::npos) << err;
    // The failure reaches the caller as Finish's exit code, so it is read after the run has
    // stopped.
    EXPECT_EQ(run.app->Finish(), 2);
  }
}
