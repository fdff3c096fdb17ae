#include "platform/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/front_doors.h"
#include "platform/scene/loader.h"
#include "support/temp_dir.h"

using ::testing::ElementsAreArray;

namespace {

std::vector<std::string> gLog;

/// Records every lifecycle callback as "name:Callback". Optional actions run in Update.
class Recorder : public Component {
 public:
  std::function<void(Recorder&)> onUpdate;
  using Component::PauseUpdates;
  using Component::ResumeUpdates;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { gLog.push_back(gameObject()->name() + ":" + what); }
};

Recorder* MakeRecorded(Engine& e, const std::string& name, GameObject* parent = nullptr) {
  GameObject* go = e.CreateObject(name, parent);
  return go->AddComponent<Recorder>();
}

// A display frame of one simulation step.
constexpr double kOneStep = 1.0 / 60.0;

class EngineFrames : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  TempDir dir;
  Engine engine{EngineConfig{dir.path(), {}, {}}};
};

}  // namespace

TEST_F(EngineFrames, CallbacksFollowTheFrameOrder) {
  // A scene to hold the objects.
  dir.Write("empty.json", R"({"name": "empty", "objects": []})");
  ASSERT_NE(engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single), nullptr);

  Recorder* a = MakeRecorded(engine, "A");
  Recorder* off = MakeRecorded(engine, "Off");
  off->SetEnabled(false);
  GameObject* parent = engine.CreateObject("P");
  parent->SetActive(false);
  MakeRecorded(engine, "C", parent);  // child of an inactive parent: no Awake yet
  Recorder* victim = MakeRecorded(engine, "V");

  // During its first Update, A creates N, destroys V and starts a one-frame routine.
  a->onUpdate = [&](Recorder& self) {
    self.onUpdate = nullptr;
    MakeRecorded(engine, "N");
    engine.Destroy(victim->gameObject());
    self.StartRoutine(Wait::Frame(), [] { gLog.push_back("routine"); });
  };

  struct Step {
    std::function<void()> action;
    std::vector<std::string> expected;
  };
  EXPECT_THAT(gLog, ElementsAreArray({"A:Awake", "A:OnEnable", "Off:Awake", "Off:OnEnable",
                                      "Off:OnDisable", "V:Awake", "V:OnEnable"}));
  const std::vector<Step> steps = {
      // Frame 1: Start of everything enabled, then Update; A's actions: N is awake at once,
      // V is skipped from then on and removed at the frame's end.
      {[&] { engine.Frame(1.0f / 60); },
       {"A:Start", "V:Start", "A:Update", "N:Awake", "N:OnEnable", "A:LateUpdate", "V:OnDisable",
        "V:OnDestroy"}},
      // Frame 2: N starts before its first Update; the routine runs after Update.
      {[&] { engine.Frame(1.0f / 60); },
       {"N:Start", "A:Update", "N:Update", "routine", "A:LateUpdate", "N:LateUpdate"}},
      // Activating the parent wakes its child; it starts in the next frame.
      {[&] { parent->SetActive(true); }, {"C:Awake", "C:OnEnable"}},
      {[&] { engine.Frame(1.0f / 60); },
       {"C:Start", "A:Update", "C:Update", "N:Update", "A:LateUpdate", "C:LateUpdate",
        "N:LateUpdate"}},
      // Enabling a disabled component: OnEnable now, Start before its first Update.
      {[&] { off->SetEnabled(true); }, {"Off:OnEnable"}},
      {[&] { parent->SetActive(false); }, {"C:OnDisable"}},
      {[&] { engine.Frame(1.0f / 60); },
       {"Off:Start", "A:Update", "Off:Update", "N:Update", "A:LateUpdate", "Off:LateUpdate",
        "N:LateUpdate"}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    gLog.clear();
    steps[i].action();
    EXPECT_THAT(gLog, ElementsAreArray(steps[i].expected)) << "step " << i;
  }
}

TEST_F(EngineFrames, PausedUpdatesCostNothingAndResumeInRegistrationOrder) {
  dir.Write("empty.json", R"({"name": "empty", "objects": []})");
  ASSERT_NE(engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single), nullptr);
  Recorder* a = MakeRecorded(engine, "A");
  Recorder* b = MakeRecorded(engine, "B");
  Recorder* c = MakeRecorded(engine, "C");
  // A and C pause in their first update; B resumes both in its third, C twice.
  int bUpdates = 0;
  a->onUpdate = [](Recorder& r) { r.PauseUpdates(); };
  c->onUpdate = [](Recorder& r) { r.PauseUpdates(); };
  b->onUpdate = [&](Recorder&) {
    if (++bUpdates != 3) return;
    c->ResumeUpdates();
    a->ResumeUpdates();
    c->ResumeUpdates();
  };
  const auto updates = [&] {
    std::vector<std::string> out;
    for (const std::string& line : gLog)
      if (line.ends_with(":Update")) out.push_back(line);
    gLog.clear();
    return out;
  };
  engine.Frame(kOneStep);
  EXPECT_THAT(updates(), ElementsAreArray({"A:Update", "B:Update", "C:Update"}));
  engine.Frame(kOneStep);
  EXPECT_THAT(updates(), ElementsAreArray({"B:Update"})) << "paused: not called";
  engine.Frame(kOneStep);
  EXPECT_THAT(updates(), ElementsAreArray({"B:Update"})) << "resumed from the next frame";
  a->onUpdate = nullptr;
  c->onUpdate = nullptr;
  engine.Frame(kOneStep);
  EXPECT_THAT(updates(), ElementsAreArray({"A:Update", "B:Update", "C:Update"}))
      << "back in their places, once each";

  // A component resumed and then destroyed is simply gone.
  a->PauseUpdates();
  engine.Frame(kOneStep);
  updates();
  a->ResumeUpdates();
  engine.Destroy(a->gameObject());
  engine.Frame(kOneStep);
  EXPECT_THAT(updates(), ElementsAreArray({"B:Update", "C:Update"}));
}

/// Enables its target from its Start.
class EnablesInStart : public Component {
 public:
  Component* target = nullptr;

 protected:
  void Start() override { target->SetEnabled(true); }
};

// A component disabled before its start waits outside the engine's lists, so that it costs the
// frames nothing; enabled again, it starts and updates at its place in registration order.
TEST_F(EngineFrames, ComponentsWaitingDisabledForTheirStartStartInTheirPlace) {
  dir.Write("empty.json", R"({"name": "empty", "objects": []})");
  ASSERT_NE(engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single), nullptr);
  struct Case {
    const char* name;
    // Who enables W: the test between frames (""), A's update, or a component that waited
    // disabled too and, enabled between frames, enables W from its start: on A's object
    // (registered first) or on Z's (registered last).
    std::string by;
    std::vector<std::string> enabledFrame;  // starts and updates of the frame W is enabled in
    std::vector<std::string> next;          // and of the frame after it
  };
  const std::vector<std::string> all = {"A:Update", "W:Update", "Z:Update"};
  const std::vector<Case> cases = {
      {"between frames", "", {"W:Start", "A:Update", "W:Update", "Z:Update"}, all},
      {"by an update",
       "A:Update",
       {"A:Update", "Z:Update"},
       {"W:Start", "A:Update", "W:Update", "Z:Update"}},
      {"by a start registered before it",
       "A:Start",
       {"W:Start", "A:Update", "W:Update", "Z:Update"},
       all},
      {"by a start registered after it",
       "Z:Start",
       {"A:Update", "Z:Update"},
       {"W:Start", "A:Update", "W:Update", "Z:Update"}},
  };
  const auto startsAndUpdates = [] {
    std::vector<std::string> out;
    for (const std::string& line : gLog)
      if (line.ends_with(":Start") || line.ends_with(":Update")) out.push_back(line);
    gLog.clear();
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* ga = engine.CreateObject("A");
    GameObject* gw = engine.CreateObject("W");
    GameObject* gz = engine.CreateObject("Z");
    EnablesInStart* hook = c.by == "A:Start" ? ga->AddComponent<EnablesInStart>() : nullptr;
    Recorder* a = ga->AddComponent<Recorder>();
    Recorder* w = gw->AddComponent<Recorder>();
    w->SetEnabled(false);
    gz->AddComponent<Recorder>();
    if (c.by == "Z:Start") hook = gz->AddComponent<EnablesInStart>();
    if (hook) {
      hook->target = w;
      hook->SetEnabled(false);
    }
    gLog.clear();
    engine.Frame(kOneStep);
    engine.Frame(kOneStep);
    EXPECT_THAT(startsAndUpdates(), ElementsAreArray({"A:Start", "Z:Start", "A:Update", "Z:Update",
                                                      "A:Update", "Z:Update"}))
        << "waiting: neither started nor updated";
    if (hook) {
      hook->SetEnabled(true);
    } else if (c.by.empty()) {
      w->SetEnabled(true);
    } else {
      a->onUpdate = [w](Recorder& self) {
        self.onUpdate = nullptr;
        w->SetEnabled(true);
      };
    }
    engine.Frame(kOneStep);
    EXPECT_THAT(startsAndUpdates(), ElementsAreArray(c.enabledFrame)) << "the frame enabled";
    engine.Frame(kOneStep);
    EXPECT_THAT(startsAndUpdates(), ElementsAreArray(c.next)) << "the frame after";
    for (GameObject* g : {ga, gw, gz}) engine.Destroy(g);
    engine.Frame(kOneStep);
    gLog.clear();
  }
}

TEST_F(EngineFrames, DestroyingAParentRemovesTheWholeSubtreeOnce) {
  dir.Write("empty.json", R"({"objects": []})");
  engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single);
  Recorder* p = MakeRecorded(engine, "P");
  MakeRecorded(engine, "K", p->gameObject());
  engine.Frame(0.1f);
  gLog.clear();
  engine.Destroy(p->gameObject()->GetChild(0));
  engine.Destroy(p->gameObject());
  engine.Frame(0.1f);
  // Destroyed before the frame: no more updates; the callbacks run once each at its end.
  EXPECT_THAT(gLog, ElementsAreArray({"P:OnDisable", "P:OnDestroy", "K:OnDisable", "K:OnDestroy"}));
  EXPECT_EQ(engine.scenes().GetActiveScene()->rootCount(), 0);
}

TEST_F(EngineFrames, RoutinesWaitGameTimeAndEndWithTheirObject) {
  dir.Write("empty.json", R"({"objects": []})");
  engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single);
  Recorder* a = MakeRecorded(engine, "A");
  Recorder* b = MakeRecorded(engine, "B");
  int ranA = 0, ranB = 0;
  a->StartRoutine(Wait::Seconds(0.5f), [&] { ++ranA; });
  b->StartRoutine(Wait::Seconds(0.5f), [&] { ++ranB; });
  for (int i = 0; i < 4; ++i) engine.Frame(0.1f);
  EXPECT_EQ(ranA, 0);
  b->gameObject()->SetActive(false);  // deactivation ends its routines
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_EQ(ranA, 1);
  EXPECT_EQ(ranB, 0);
}

TEST_F(EngineFrames, ARealClocksStallIsAbsorbedButRealTimeIsNot) {
  engine.stepClock().SetMaxStepsPerFrame(StepClock::kMaxStepsPerRealFrame);
  EXPECT_EQ(engine.Frame(2.0), StepClock::kMaxStepsPerRealFrame);
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(engine.time().time, StepClock::kMaxStepsPerRealFrame / 60.0f);
  EXPECT_FLOAT_EQ(engine.time().realtimeSinceStartup, 2.0f);
  EXPECT_EQ(engine.time().frameCount, StepClock::kMaxStepsPerRealFrame);
  // No catch-up afterwards: the next 60 Hz frame runs one step.
  EXPECT_EQ(engine.Frame(1.0 / 60.0), 1);
}

TEST_F(EngineFrames, AFixedFrameTimeRunsEveryDueStep) {
  EXPECT_EQ(engine.Frame(0.5), 30);
  EXPECT_FLOAT_EQ(engine.time().time, 0.5f);
  EXPECT_EQ(engine.time().frameCount, 30);
  EXPECT_EQ(engine.time().displayFrameCount, 1);
}

namespace {
/// Counts, per step, what the game's Input reports of Space and of finger 0.
class InputProbe : public Component {
 public:
  struct Seen {
    bool down, held, up;
    int touches;
    TouchPhase phase;
  };
  std::vector<Seen> steps;

 protected:
  void Update() override {
    steps.push_back({Input::GetKeyDown(KeyCode::Space), Input::GetKey(KeyCode::Space),
                     Input::GetKeyUp(KeyCode::Space), Input::touchCount(),
                     Input::touchCount() > 0 ? Input::GetTouch(0).phase : TouchPhase::Canceled});
  }
};
}  // namespace

class EngineSteps : public EngineFrames {
 protected:
  void SetUp() override {
    EngineFrames::SetUp();
    dir.Write("empty.json", R"({"objects": []})");
    engine.scenes().LoadSceneFileImmediate("empty.json", LoadSceneMode::Single);
    probe = engine.CreateObject("Probe")->AddComponent<InputProbe>();
    engine.Frame(1.0 / 60.0);  // Start
    probe->steps.clear();
  }
  InputProbe* probe = nullptr;
};

TEST_F(EngineSteps, AFrameOfTwoStepsGivesAPressToTheFirst) {
  engine.input().KeyDown(KeyCode::Space);
  ASSERT_EQ(engine.Frame(2.0 / 60.0), 2);
  ASSERT_EQ(probe->steps.size(), 2u);
  EXPECT_TRUE(probe->steps[0].down);
  EXPECT_TRUE(probe->steps[0].held);
  EXPECT_FALSE(probe->steps[1].down) << "the press counts once";
  EXPECT_TRUE(probe->steps[1].held);
}

TEST_F(EngineSteps, APressBetweenTwoStepsCountsOnceInTheStepAfterIt) {
  // A 240 Hz display: a step every fourth frame. Space goes down and up, and a finger taps,
  // in frames that run no step.
  engine.Frame(1.0 / 240.0);
  engine.input().KeyDown(KeyCode::Space);
  engine.input().TouchDown(0, {10, 10});
  engine.Frame(1.0 / 240.0);
  engine.input().KeyUp(KeyCode::Space);
  engine.input().TouchUp(0, {10, 10});
  engine.Frame(1.0 / 240.0);
  EXPECT_TRUE(probe->steps.empty());
  engine.Frame(1.0 / 240.0);
  for (int i = 0; i < 8; ++i) engine.Frame(1.0 / 240.0);
  ASSERT_EQ(probe->steps.size(), 3u);
  const InputProbe::Seen& first = probe->steps[0];
  EXPECT_TRUE(first.down);
  EXPECT_FALSE(first.held);
  EXPECT_TRUE(first.up);
  ASSERT_EQ(first.touches, 1);
  EXPECT_EQ(first.phase, TouchPhase::Began);
  const InputProbe::Seen& second = probe->steps[1];
  EXPECT_FALSE(second.down || second.held || second.up);
  ASSERT_EQ(second.touches, 1);
  EXPECT_EQ(second.phase, TouchPhase::Ended);
  EXPECT_EQ(probe->steps[2].touches, 0);
}

TEST(SceneLoading, AdditiveLoadHoldsActivationUntilAllowed) {
  TempDir dir;
  dir.Write("build.json", R"({"scenes": ["a.json", "b.json"]})");
  dir.Write("a.json", R"({"name": "A", "objects": [{"name": "one"}]})");
  dir.Write("b.json", R"({"name": "B", "objects": [{"name": "two"}, {"name": "three"}]})");
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  SceneManager& sm = engine.scenes();
  ASSERT_EQ(sm.sceneCountInBuildSettings(), 2);
  Scene* a = sm.LoadSceneImmediate(0, LoadSceneMode::Single);
  ASSERT_NE(a, nullptr);

  std::vector<std::string> loaded;
  sm.AddSceneLoadedListener([&](Scene& s, LoadSceneMode mode) {
    loaded.push_back(s.name() + (mode == LoadSceneMode::Additive ? "+" : ""));
  });
  auto op = sm.LoadSceneAsync(1, LoadSceneMode::Additive);
  op->allowSceneActivation = false;
  for (int i = 0; i < 3; ++i) engine.Frame(0.1f);
  EXPECT_FALSE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_TRUE(loaded.empty());
  op->allowSceneActivation = true;
  engine.Frame(0.1f);
  ASSERT_TRUE(op->isDone());
  EXPECT_THAT(loaded, ElementsAreArray({"B+"}));
  EXPECT_EQ(op->scene()->rootCount(), 2);
  EXPECT_EQ(sm.GetActiveScene(), a);  // additive loads do not change the active scene

  // Objects that survive scene changes stay when the scene they came from goes.
  GameObject* keep = a->GetRootGameObjects()[0];
  engine.DontDestroyOnLoad(keep);
  sm.UnloadSceneAsync(a);
  engine.Frame(0.1f);
  EXPECT_EQ(keep->scene(), sm.persistentScene());
  EXPECT_EQ(sm.loadedScenes().size(), 1u);
  EXPECT_EQ(sm.GetActiveScene(), op->scene());
}

TEST(SceneLoading, KeepingAChildKeepsItsWholeTreeAcrossAReplacement) {
  TempDir dir;
  dir.Write("build.json", R"({"scenes": ["a.json", "b.json"]})");
  dir.Write("a.json", R"({"name": "A", "objects": [
      {"name": "root", "children": [{"name": "child"}, {"name": "sibling"}]}, {"name": "other"}]})");
  dir.Write("b.json", R"({"name": "B", "objects": []})");
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  SceneManager& sm = engine.scenes();
  Scene* a = sm.LoadSceneImmediate(0, LoadSceneMode::Single);
  ASSERT_NE(a, nullptr);
  GameObject* root = a->GetRootGameObjects()[0];
  GameObject* child = root->FindInChildren("child");
  ASSERT_NE(child, nullptr);
  engine.DontDestroyOnLoad(child);
  sm.LoadSceneImmediate(1, LoadSceneMode::Single);
  engine.Frame(0.1f);
  EXPECT_EQ(root->scene(), sm.persistentScene());
  EXPECT_EQ(child->parent(), root);
  EXPECT_EQ(root->FindInChildren("sibling")->scene(), sm.persistentScene());
  EXPECT_EQ(sm.persistentScene()->rootCount(), 1);  // "other" went with its scene
}
