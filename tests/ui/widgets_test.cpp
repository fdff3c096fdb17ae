/*
 * Drives toggles, buttons, texts and active bindings with simulated touches on a headless engine
 * and checks them against a view model. The fixture registers ConsentModel, Load builds one canvas
 * whose widgets name the model's properties and commands as strings, and Tap sends a touch through
 * the engine's input and frame loop. A tapped toggle reaches the model through its registered
 * setter, which recomputes the conjunction that enables the Continue button and hides the hint.
 * Load has to run before a fixture test uses the model pointer or taps anything. The formatting
 * and load error tests at the end need neither the fixture nor the model.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/binding/view_model_holder.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "ui/ui_world.h"

namespace {

/// The consent screen's model: three consents, their conjunction, a level number and commands.
class ConsentModel : public ViewModel {
 public:
  Observable<bool> agreed, aboveAge, data, allAccepted;
  Observable<int> level;
  Action OnRetry, OnContinue;
  // Counts writes that arrive through Set, so a test can tell them from direct writes to an
  // observable.
  int setterCalls = 0;

  // The names registered here are the strings that the scene's bind and command fields use, so
  // both must change together. The lambdas capture this, which ties them to the address the model
  // was constructed at.
  ConsentModel() {
    AddProperty("AgreedToPolicy", agreed, [this](bool v) { Set(agreed, v); });
    AddProperty("AboveAge", aboveAge, [this](bool v) { Set(aboveAge, v); });
    AddProperty("DataConsent", data, [this](bool v) { Set(data, v); });
    // Registered without a setter, because the value is derived in Set and the level is only
    // written by code.
    AddProperty("AllAccepted", allAccepted);
    AddProperty("CurrentLevel", level);
    // A one-shot command empties its slot when it runs, so a second tap finds nothing to call. The
    // repeatable one below keeps its handler.
    AddCommand("RetryBtnClick", [this] { RunOneShot(OnRetry); });
    AddCommand("ContinueBtnClick", [this] { RunRepeatable(OnContinue); });
  }

 private:
  // The new value has to be stored before the conjunction is computed, or allAccepted would lag
  // one change behind.
  void Set(Observable<bool>& which, bool v) {
    ++setterCalls;
    which.SetValue(v);
    allAccepted.SetValue(agreed.value() && aboveAge.value() && data.value());
  }
};

// Describes a toggle with its checkmark as a child. The graphic field finds the child by id,
// "#PolicyCheck" for "Policy", while Checked finds it by the same text as a name, so id and name
// must stay equal.
std::string ToggleAt(const std::string& name, float y, const std::string& path) {
  return UiObject(name,
                  R"("anchoredPosition": [0, )" + std::to_string(y) + R"(], "sizeDelta": [80, 80])",
                  R"({"type": "Image"}, {"type": "Toggle", "bind": ")" + path +
                      R"(", "graphic": "#)" + name + R"(Check"})",
                  R"("children": [)" +
                      UiObject(name + "Check", R"("sizeDelta": [20, 20])", R"({"type": "Image"})",
                               R"("id": ")" + name + R"(Check")") +
                      "]");
}

class Widgets : public ::testing::Test {
 protected:
  // The type has to be registered before Load, since the scene's ViewModelHolder refers to it by
  // name.
  Widgets() : world([](ComponentRegistry& r) { r.Register<ConsentModel>("ConsentModel"); }) {}

  // Tappable widgets are at least 150 apart in y and at most 100 high, so one tap cannot hit two
  // of them. The heights given here are the numbers the tests pass to Tap.
  void Load() {
    world.Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"},
            {"type": "ViewModelHolder", "viewModel": "ConsentModel"}], "children": [)" +
        ToggleAt("Policy", 300, "AgreedToPolicy") + ", " + ToggleAt("Age", 150, "AboveAge") + ", " +
        ToggleAt("Data", 0, "DataConsent") + ", " +
        UiObject(
            "Continue", R"("anchoredPosition": [0, -200], "sizeDelta": [300, 100])",
            R"({"type": "Image"}, {"type": "Button", "bindInteractable": "AllAccepted", "command": "ContinueBtnClick"})") +
        ", " +
        UiObject("Retry", R"("anchoredPosition": [0, -400], "sizeDelta": [300, 100])",
                 R"({"type": "Image"}, {"type": "Button", "command": "RetryBtnClick"})") +
        ", " +
        UiObject("Level", R"("anchoredPosition": [0, 500], "sizeDelta": [400, 80])",
                 R"({"type": "Text", "bind": "CurrentLevel", "format": "LEVEL {0}"})") +
        ", " + R"({"name": "Hint", "id": "hint", "components": [{"type": "RectTransform"}]})" +
        ", " +
        R"({"name": "Switch", "components": [{"type": "ActiveBinding", "bind": "AllAccepted", "target": "#hint", "invert": true}]})" +
        "]}");
    // Tap relies on this size: its fixed point (360, 640) is the centre of a 720 by 1280 screen.
    Screen::SetSize(720, 1280);
    model = world.Find("Canvas")->GetComponent<ViewModelHolder>()->GetViewModel<ConsentModel>();
    ASSERT_NE(model, nullptr);
  }
  // Taps the middle column at a height measured from the screen centre, so 300 becomes (360, 940).
  // Press and release get a frame each, so the UI sees them as two separate input states.
  void Tap(float canvasY) {
    InputState& in = world.engine.input();
    const Vector2 p{360, 640 + canvasY};
    in.BeginFrame();
    in.TouchDown(0, p);
    world.engine.Frame(1.0f / 60.0f);
    in.BeginFrame();
    in.TouchUp(0, p);
    world.engine.Frame(1.0f / 60.0f);
  }
  // The checkmark object's own active flag stands for the toggle's visible state.
  bool Checked(const std::string& name) {
    return world.Find("Canvas/" + name + "/" + name + "Check")->activeSelf();
  }

  UiWorld world;
  // Null until Load has fetched it from the canvas's holder.
  ConsentModel* model = nullptr;
};

}  // namespace

// With Age and Data on, the conjunction is still false; Policy completes it, and switching Data
// off breaks it again. That makes four setter calls.
TEST_F(Widgets, TogglesWriteThroughTheSetterSoAllAcceptedFollowsEveryChange) {
  Load();
  auto* continueButton = world.Find("Canvas/Continue")->GetComponent<Button>();
  EXPECT_FALSE(continueButton->interactable());
  EXPECT_TRUE(world.Find("Canvas/Hint")->activeSelf());
  Tap(150);  // Age
  Tap(0);    // Data
  EXPECT_FALSE(model->allAccepted.value());
  EXPECT_TRUE(Checked("Age"));
  EXPECT_FALSE(Checked("Policy"));
  Tap(300);  // Policy: the last one turns AllAccepted on
  EXPECT_TRUE(model->allAccepted.value());
  EXPECT_TRUE(continueButton->interactable());
  EXPECT_FALSE(world.Find("Canvas/Hint")->activeSelf());
  Tap(0);  // Data off again
  EXPECT_FALSE(model->allAccepted.value());
  EXPECT_FALSE(Checked("Data"));
  EXPECT_FALSE(continueButton->interactable());
  EXPECT_EQ(model->setterCalls, 4);  // every tap went through the setter
  // Code writing the model moves the toggle too.
  model->data.SetValue(true);
  // The direct write bypasses Set, so it does not recompute allAccepted; the checkmark moves
  // because the toggle follows the observable.
  EXPECT_TRUE(Checked("Data"));
  // The streamed message is evaluated only on failure, so front() is not reached while the log is
  // empty.
  EXPECT_TRUE(world.engine.log().Errors().empty()) << world.engine.log().Errors().front();
}

TEST_F(Widgets, ButtonsInvokeTheirCommandByName) {
  Load();
  int retries = 0, continues = 0;
  // The handlers refer to locals of this test and must not run after it returns.
  model->OnRetry = [&] { ++retries; };
  model->OnContinue = [&] { ++continues; };
  Tap(-400);
  Tap(-400);  // one-shot: the slot is empty now
  EXPECT_EQ(retries, 1);
  Tap(-200);  // not interactable until all consents are given
  EXPECT_EQ(continues, 0);
  // Writing by property name goes through the setters too, so the third write enables the Continue
  // button.
  for (const char* path : {"AgreedToPolicy", "AboveAge", "DataConsent"})
    ASSERT_TRUE(model->SetValue(path, true));
  Tap(-200);
  Tap(-200);  // repeatable
  EXPECT_EQ(continues, 2);
}

TEST_F(Widgets, TextShowsTheBoundValueFormatted) {
  Load();
  auto* text = world.Find("Canvas/Level")->GetComponent<Text>();
  EXPECT_EQ(text->text(), "LEVEL 0");
  model->level.SetValue(12);
  EXPECT_EQ(text->text(), "LEVEL 12");
  world.Find("Canvas/Level")->SetActive(false);
  model->level.SetValue(13);
  world.Find("Canvas/Level")->SetActive(true);  // shows the value it missed while hidden
  EXPECT_EQ(text->text(), "LEVEL 13");
}

TEST(TextFormat, ReplacesEveryPlaceholder) {
  EXPECT_EQ(Text::Format("LEVEL {0}", 3), "LEVEL 3");
  EXPECT_EQ(Text::Format("{0}/{0}", std::string("x")), "x/x");
  EXPECT_EQ(Text::Format("", true), "true");
  // An index other than 0 and a brace that is never closed are left in the text as they stand.
  EXPECT_EQ(Text::Format("{1} {0", 2), "{1} {0");
}

// Calls the loader directly, because UiWorld::Load treats a null scene as a failure.
TEST(UiLoading, WidgetFieldErrorsNameTheFileAndPath) {
  UiWorld world;
  world.dir.Write("bad.json", R"({"objects": [{"name": "Label", "components": [
      {"type": "Text", "alignment": "middle"}]}]})");
  EXPECT_EQ(world.engine.scenes().LoadSceneFileImmediate("bad.json", LoadSceneMode::Single),
            nullptr);
  ASSERT_FALSE(world.engine.log().Errors().empty());
  // Matches only up to the first allowed value, so the rest of the list can change without
  // breaking the test.
  EXPECT_NE(world.engine.log().Errors().front().find(
                "bad.json: objects[0].components[0].alignment (object \"Label\", type Text): "
                "expected one of upperLeft"),
            std::string::npos)
      << world.engine.log().Errors().front();
}
