// Page-callable hooks of the browser build for its tests (Module._innerline_debug_*): the
// game's progress path without playing through the menus. The app's own saves are made by the
// game manager when a level is won; a level run on its own (?level=N) saves nothing, so the
// browser test records progress here, through the same call, and reads back what the game
// loaded from the store after a reload.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/game_status.h"
#include "platform/binding/property_binding.h"
#include "platform/engine.h"
#include "platform/front_doors.h"
#include "platform/render/render.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "session/player_state.h"

namespace {

/// The laid-out node of the active UI object at `path` ("Canvas/MainMenu/Bottom/PlayButton"),
/// or null. Valid until the canvases lay out again.
const UiNode* FindUiNode(const char* path) {
  std::vector<Canvas*> canvases;
  Canvas::SortedCanvases(canvases);
  for (const Canvas* canvas : canvases)
    for (const UiNode& node : canvas->nodes())
      if (node.object && HierarchyPath(*node.object) == path) return &node;
  return nullptr;
}

}  // namespace

extern "C" {

/// PlayerState::CompleteLevel(level): stores the progress and saves the store, as winning
/// level `level` does. Returns 0, or -1 without a progress asset.
int innerline_debug_complete_level(int level) {
  PlayerState* state = PlayerState::Instance();
  if (!state) return -1;
  state->CompleteLevel(level);
  return 0;
}

/// The highest completed level as the game holds it (read from the store when first used).
int innerline_debug_level_progress() {
  const PlayerState* state = PlayerState::Instance();
  return state ? state->levelProgress() : -1;
}

/// The run's summary as the command line prints it at the end (frames so far, the ball, the
/// active screen): the page's window.innerline.status(). Valid until the next call.
const char* innerline_page_status() {
  static std::string text;
  Engine* engine = Engine::CurrentOrNull();
  text = SummaryLine(engine ? engine->time().displayFrameCount : 0);
  return text.c_str();
}

/// Where the UI object at `path` ("Canvas/MainMenu/Bottom/PlayButton") is on screen, for the
/// browser test's touches: "x y" of its rectangle's centre in drawing-buffer pixels from the top
/// left, or an empty text when no laid-out, active object has that path. Valid until the next
/// call.
const char* innerline_debug_ui_point(const char* path) {
  static std::string text;
  text.clear();
  if (const UiNode* node = FindUiNode(path)) {
    const Vector3 c = node->localToScreen.MultiplyPoint(
        Vector3(node->localRect.center().x, node->localRect.center().y, 0.0f));
    text = std::to_string(c.x) + " " + std::to_string(static_cast<float>(Screen::height()) - c.y);
  }
  return text.c_str();
}

/// The rectangle of the UI object at `path`: "x y width height" in drawing-buffer pixels, x and
/// y its top left corner from the top left of the window, or an empty text when none shows.
/// Valid until the next call.
const char* innerline_debug_ui_rect(const char* path) {
  static std::string text;
  text.clear();
  if (const UiNode* node = FindUiNode(path)) {
    const Vector3 a = node->localToScreen.MultiplyPoint(
        Vector3(node->localRect.min().x, node->localRect.min().y, 0.0f));
    const Vector3 b = node->localToScreen.MultiplyPoint(
        Vector3(node->localRect.max().x, node->localRect.max().y, 0.0f));
    const float top = static_cast<float>(Screen::height()) - std::max(a.y, b.y);
    text = std::to_string(std::min(a.x, b.x)) + " " + std::to_string(top) + " " +
           std::to_string(std::fabs(b.x - a.x)) + " " + std::to_string(std::fabs(b.y - a.y));
  }
  return text.c_str();
}

/// The text shown by the Text of the UI object at `path` (or of its first child with one; the
/// level editor's status line, a button's label), or an empty text when none shows. Valid
/// until the next call.
const char* innerline_debug_ui_text(const char* path) {
  static std::string text;
  text.clear();
  if (const UiNode* node = FindUiNode(path))
    if (const Text* t = node->object->GetComponentInChildren<Text>()) text = t->text();
  return text.c_str();
}

}  // extern "C"
