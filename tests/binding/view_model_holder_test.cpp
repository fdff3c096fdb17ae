/*
 * Follows a value from a view-model's property to a component that shows it. A ViewModelHolder
 * supplies the view-model, and a PropertyBinding on a child object looks up a property by name,
 * checks it against a requirement and delivers its value at once and after each change. Tests load
 * small JSON scenes, add a Shows component and toggle it, because binding happens in OnEnable.
 * Problems appear as a null scene, an unbound binding or a false result, together with a line in
 * the log that the tests read back.
 */
#include "platform/binding/view_model_holder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/binding/property_binding.h"
#include "platform/engine.h"
#include "platform/scene/loader.h"
#include "support/temp_dir.h"

namespace {

// Counts LevelModel constructions, including those the engine makes from a scene. It is global, so
// SetUp resets it for each test.
int gCreated = 0;

class LevelModel : public ViewModel {
 public:
  Observable<int> levelProperty;
  Observable<std::string> labelProperty;
  LevelModel() {
    ++gCreated;
    // The setter raises anything below 1 to 1, but it guards writes by name alone: a direct
    // levelProperty.SetValue bypasses it, and a new model starts at 0.
    AddProperty("Level", levelProperty, [this](int v) { levelProperty.SetValue(v < 1 ? 1 : v); });
    // Without a setter the property is read-only for bindings.
    AddProperty("Label", labelProperty);
  }
};

/// A widget stand-in: shows the bound value as text, bound while enabled.
class Shows : public Component {
 public:
  // OnEnable reads path and requirement, so a change to either takes effect at the next enable.
  std::string path;
  std::vector<std::string> shown;
  PropertyBinding::Requirement requirement;

 protected:
  void OnEnable() override {
    // The callback appends instead of replacing, so shown is the full history of deliveries and
    // reveals an extra or missing one.
    binding.Bind(*this, path, requirement,
                 [this](const ObservableBase& o) { shown.push_back(ToText(o.Get())); });
  }
  void OnDisable() override { binding.Unbind(); }

 public:
  PropertyBinding binding;
};

// LevelModel is the one type registered here; the unknown-type test relies on "Shows" being
// absent.
EngineConfig Config(const TempDir& dir) {
  return EngineConfig{
      dir.path(), {}, [](ComponentRegistry& r) { r.Register<LevelModel>("LevelModel"); }};
}

class Holders : public ::testing::Test {
 protected:
  void SetUp() override {
    gCreated = 0;
    // Several tests provoke errors on purpose. With echo off the log still keeps them for the
    // checks.
    engine.log().SetEcho(false, false);
  }
  Scene* Load(const std::string& text) {
    dir.Write("s.json", text);
    return engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single);
  }
  GameObject* Root(Scene* s, int i) { return s->GetRootGameObjects()[static_cast<size_t>(i)]; }

  TempDir dir;
  // Must follow dir: it is built from that folder's path and is destroyed before the folder
  // object.
  Engine engine{Config(dir)};
};

}  // namespace

TEST_F(Holders, CreateTheAuthoredViewModelWhenTheObjectIsCreated) {
  Scene* s = Load(R"({"objects": [
      {"name": "Shown", "components": [{"type": "ViewModelHolder", "viewModel": "LevelModel"}]},
      {"name": "Hidden", "active": false,
       "components": [{"type": "ViewModelHolder", "viewModel": "LevelModel"}]},
      {"name": "Assigned", "components": [{"type": "ViewModelHolder"}]}]})");
  ASSERT_NE(s, nullptr) << engine.log().Errors().front();
  EXPECT_EQ(gCreated, 1);  // the active one, in Awake
  // Asking the active holder again returns its existing model, while the inactive one creates its
  // model here, hence 1 + 1 = 2.
  for (int i = 0; i < 2; ++i) {
    auto* holder = Root(s, i)->GetComponent<ViewModelHolder>();
    ASSERT_NE(holder->GetViewModel<LevelModel>(), nullptr) << Root(s, i)->name();
  }
  EXPECT_EQ(gCreated, 2);  // the inactive one on first use, once
  // A holder with no authored type stays empty until SetViewModel is called.
  EXPECT_EQ(Root(s, 2)->GetComponent<ViewModelHolder>()->viewModel(), nullptr);
}

TEST_F(Holders, AnUnknownTypeIsALoadErrorAtItsField) {
  EXPECT_EQ(Load(R"({"objects": [{"name": "Screen", "components": [
      {"type": "ViewModelHolder", "viewModel": "Shows"}]}]})"),
            nullptr);
  ASSERT_FALSE(engine.log().Errors().empty());
  EXPECT_NE(engine.log().Errors().front().find(
                "s.json: objects[0].components[0].viewModel (object \"Screen\", type "
                "ViewModelHolder): \"Shows\" is not a registered view-model type"),
            std::string::npos)
      << engine.log().Errors().front();
}

TEST_F(Holders, BindingsFollowValuesAndReplacedViewModels) {
  Scene* s = Load(R"({"objects": [{"name": "Screen",
      "components": [{"type": "ViewModelHolder"}],
      "children": [{"name": "Label"}]}]})");
  ASSERT_NE(s, nullptr);
  GameObject* label = Root(s, 0)->GetChild(0);
  auto* holder = Root(s, 0)->GetComponent<ViewModelHolder>();
  auto* shows = label->AddComponent<Shows>();
  shows->path = "Level";
  shows->SetEnabled(false);
  // OnEnable has to run again now that path is set; the earlier value of path was empty.
  shows->SetEnabled(true);  // binds now: no view-model yet, so it waits
  EXPECT_TRUE(shows->shown.empty());

  auto first = std::make_shared<LevelModel>();
  first->levelProperty.SetValue(3);
  // Attaching delivers the current 3; the repeat adds nothing and the 4 follows. Replacing the
  // model delivers the second one's initial 0, and the write of -5 arrives as 1.
  holder->SetViewModel(first);
  first->levelProperty.SetValue(3);  // no change
  first->levelProperty.SetValue(4);
  auto second = std::make_shared<LevelModel>();
  holder->SetViewModel(second);
  first->levelProperty.SetValue(9);       // no longer bound
  EXPECT_TRUE(shows->binding.Write(-5));  // through the setter, which clamps
  EXPECT_EQ(second->levelProperty.value(), 1);
  EXPECT_EQ(shows->shown, (std::vector<std::string>{"3", "4", "0", "1"}));

  label->SetActive(false);  // unbound while hidden
  // Not delivered while hidden. Enabling again reads the current value, so 2 arrives once and
  // makes the fifth entry.
  second->levelProperty.SetValue(2);
  label->SetActive(true);
  EXPECT_EQ(shows->shown.back(), "2");
  EXPECT_EQ(shows->shown.size(), 5u);
  EXPECT_TRUE(engine.log().Errors().empty());
}

TEST_F(Holders, BindingProblemsNameTheObjectAndPath) {
  struct Case {
    const char* path;
    PropertyBinding::Requirement requirement;
    const char* expected;
  };
  // The rows fail on the name, on the type and on write access in turn; the second requirement
  // field asks for a property that can be written.
  const Case cases[] = {
      {"Nothing", {}, "binding \"Nothing\": the view-model has no property of that name"},
      {"Level", {BindingType::Bool, false}, "expected a bool property, the view-model has an int"},
      {"Label", {BindingType::Text, true}, "is read-only"},
  };
  Scene* s = Load(R"({"objects": [{"name": "Screen", "components": [{"type": "ViewModelHolder"}],
      "children": [{"name": "Label"}]}, {"name": "Orphan"}]})");
  ASSERT_NE(s, nullptr);
  Root(s, 0)->GetComponent<ViewModelHolder>()->SetViewModel(std::make_shared<LevelModel>());
  for (const Case& c : cases) {
    // Cleared for each case, so the count of one error below belongs to this case alone.
    engine.log().Clear();
    auto* shows = Root(s, 0)->GetChild(0)->AddComponent<Shows>();
    shows->SetEnabled(false);
    shows->path = c.path;
    shows->requirement = c.requirement;
    shows->SetEnabled(true);
    EXPECT_FALSE(shows->binding.bound()) << c.path;
    ASSERT_EQ(engine.log().Errors().size(), 1u) << c.path;
    const std::string error = engine.log().Errors().front();
    EXPECT_NE(error.find("UI: object \"Screen/Label\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  engine.log().Clear();
  // "Orphan" is a root of its own, with no holder on it or above it, so the command finds no
  // view-model.
  EXPECT_FALSE(InvokeCommand(*Root(s, 1)->AddComponent<Shows>(), "Go"));
  EXPECT_TRUE(engine.log().Contains("object \"Orphan\": command \"Go\": no ViewModelHolder"));
}
