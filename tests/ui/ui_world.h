// A headless engine with one UI scene loaded from inline JSON, for the UI tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "platform/scene/loader.h"
#include "platform/render/render.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_input.h"
#include "support/temp_dir.h"

class UiWorld {
 public:
  explicit UiWorld(std::function<void(ComponentRegistry&)> registerTypes = {})
      : engine(EngineConfig{dir.path(), {}, std::move(registerTypes)}) {
    engine.log().SetEcho(false, false);
  }

  /// Loads `objects` (the JSON array's contents) as the scene; fails the test on errors.
  Scene* Load(const std::string& objects) {
    dir.Write("ui.json", R"({"name": "ui", "objects": [)" + objects + "]}");
    Scene* s = engine.scenes().LoadSceneFileImmediate("ui.json", LoadSceneMode::Single);
    EXPECT_NE(s, nullptr) << (engine.log().Errors().empty() ? "" : engine.log().Errors().front());
    return s;
  }

  /// The object at "Root/Child/..." of the loaded scene.
  GameObject* Find(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    for (Scene* s : engine.scenes().loadedScenes())
      for (GameObject* r : s->GetRootGameObjects()) {
        if (r->name() != root) continue;
        GameObject* o = r;
        size_t begin = slash;
        while (o && begin != std::string::npos) {
          const size_t end = path.find('/', begin + 1);
          const std::string name = path.substr(begin + 1, end - begin - 1);
          GameObject* next = nullptr;
          for (int i = 0; i < o->childCount() && !next; ++i)
            if (o->GetChild(i)->name() == name) next = o->GetChild(i);
          o = next;
          begin = end;
        }
        if (o) return o;
      }
    ADD_FAILURE() << "no object " << path;
    return nullptr;
  }

  /// Sets the screen size and lays the canvases out for it.
  void Layout(int width, int height) {
    Screen::SetSize(width, height);
    std::vector<Canvas*> canvases;
    Canvas::SortedCanvases(canvases);
    for (Canvas* c : canvases) c->Layout(width, height);
  }

  TempDir dir;
  Engine engine;
};

/// A UI object description: name, RectTransform fields and extra components/children.
inline std::string UiObject(const std::string& name, const std::string& rect,
                            const std::string& components = "", const std::string& rest = "") {
  return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform")" +
         (rect.empty() ? "" : ", " + rect) + "}" + (components.empty() ? "" : ", " + components) +
         "]" + (rest.empty() ? "" : ", " + rest) + "}";
}
