/*
 * Writes small scenes, templates, materials, sprites and resources into a temporary folder, has an
 * Engine load them, and checks either the objects that were built or the exact error text. Two
 * local types, Probe and Tuning, stand in for game code and reach the engine through ProbeConfig.
 * Probe counts its Awake calls in a global, which lets the tests show that a refused scene started
 * nothing. The global outlives each engine, so a test that reads it has to set it to 0 before
 * loading.
 */
#include "platform/scene/loader.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/temp_dir.h"

namespace {

// Shared by all tests of this program that create a Probe; nothing resets it between them.
int gAwakes = 0;

/// A component with one field of each kind the loader reads.
class Probe : public Component {
 public:
  // The default is not zero, so that a field missing from the file can be told apart from one that
  // was cleared.
  float speed = 1.5f;
  int count = 0;
  bool flag = false;
  std::string label;
  Vector3 direction;
  Color tint;
  // Written as "#id" in the file. A GameObject pointer takes the object itself, while the Probe
  // pointer below takes the Probe on that object and is an error if the object has none.
  GameObject* target = nullptr;
  Probe* other = nullptr;
  std::vector<float> weights;
  // Written as "prefab:Name". It holds the loaded template, not an instance of it.
  std::shared_ptr<const Prefab> spawn;

  static void DescribeFields(FieldTable<Probe>& t) {
    t.Add("speed", &Probe::speed)
        .Add("count", &Probe::count)
        .Add("flag", &Probe::flag)
        .Add("label", &Probe::label)
        .Add("direction", &Probe::direction)
        .Add("tint", &Probe::tint)
        .Add("target", &Probe::target)
        .Add("other", &Probe::other)
        .Add("weights", &Probe::weights)
        .Add("spawn", &Probe::spawn);
  }

 protected:
  void Awake() override { ++gAwakes; }
};

/// A resource type with one field.
class Tuning : public Object {
 public:
  // Shares its name with a field of Probe, so one mistake can be written for both types and the
  // two errors compared.
  float speed = 1.0f;
  static void DescribeFields(FieldTable<Tuning>& t) { t.Add("speed", &Tuning::speed); }
};

// Both types go into one registry, yet each is accepted only in its own role: a scene refuses
// Tuning as a component, and a resource file refuses Probe.
EngineConfig ProbeConfig(const TempDir& dir) {
  EngineConfig c;
  c.assetsDir = dir.path();
  c.registerTypes = [](ComponentRegistry& r) {
    r.Register<Probe>("Probe");
    r.Register<Tuning>("Tuning");
  };
  return c;
}

}  // namespace

TEST(SceneLoader, ReadsObjectsFieldsAndReferences) {
  TempDir dir;
  // A layer's number is its place in this list, so "Goal" becomes 1.
  dir.Write("build.json", R"({"scenes": [], "layers": ["Default", "Goal"]})");
  dir.Write("prefabs/Spark.json", R"({"name": "Spark"})");
  // The first object refers to "#b", which is described after it, so a reference can be resolved
  // only once all objects of the scene are known.
  dir.Write("level.json", R"({
    "name": "Level",
    "objects": [
      {"name": "A", "id": "a", "layer": "Goal", "position": [1, 2], "rotation": 90, "scale": [-1, 1, 1],
       "components": [{"type": "Probe", "speed": 3, "count": 4, "flag": true, "label": "hi",
                       "direction": [0, 1, 0], "tint": "#ff000080", "target": "#b", "other": "#b",
                       "weights": [0.5, 1], "spawn": "prefab:Spark"}],
       "children": [{"name": "A.child", "active": false}]},
      {"name": "B", "id": "b", "components": [{"type": "Probe"}]}
    ]})");
  gAwakes = 0;
  Engine engine(ProbeConfig(dir));
  Scene* scene = engine.scenes().LoadSceneFileImmediate("level.json", LoadSceneMode::Single);
  ASSERT_NE(scene, nullptr) << engine.log().Errors().front();
  auto roots = scene->GetRootGameObjects();
  ASSERT_EQ(roots.size(), 2u);
  GameObject* a = roots[0];
  Probe* p = a->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a->layer(), 1);
  // The file gives two numbers and z is filled with 0.
  EXPECT_EQ(a->transform().localPosition(), Vector3(1, 2, 0));
  EXPECT_FLOAT_EQ(a->transform().localRotation(), 90);
  EXPECT_EQ(a->transform().localScale(), Vector3(-1, 1, 1));
  EXPECT_FLOAT_EQ(p->speed, 3);
  EXPECT_EQ(p->count, 4);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "hi");
  EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
  // The last two digits of the colour are the alpha: hexadecimal 80 is 128, out of 255.
  EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(p->target, roots[1]);
  EXPECT_EQ(p->other, roots[1]->GetComponent<Probe>());
  EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1.0f}));
  ASSERT_NE(p->spawn, nullptr);
  EXPECT_EQ(p->spawn->name(), "Spark");
  EXPECT_FALSE(a->GetChild(0)->activeSelf());
  EXPECT_FLOAT_EQ(roots[1]->GetComponent<Probe>()->speed, 1.5f) << "missing fields keep defaults";
  // One Awake for each of the two Probes; the inactive child has no component to wake.
  EXPECT_EQ(gAwakes, 2);
}

// A broken scene and a fragment of its error. The fragment leaves out what the case does not care
// about, such as the column of the invalid JSON.
struct BrokenCase {
  const char* name;
  const char* text;
  const char* expected;  // must appear in the error
};

// Makes GoogleTest print the case's name in place of the bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

class BrokenScene : public ::testing::TestWithParam<BrokenCase> {};

// Loads one broken scene and checks three things: the first error names the file and the place, no
// component was woken, and no half-built scene remains in the list.
TEST_P(BrokenScene, NamesTheFileAndPathAndBuildsNothing) {
  TempDir dir;
  dir.Write("bad.json", GetParam().text);
  gAwakes = 0;
  Engine engine(ProbeConfig(dir));
  engine.log().SetEcho(false, false);
  EXPECT_EQ(engine.scenes().LoadSceneFileImmediate("bad.json", LoadSceneMode::Single), nullptr);
  ASSERT_FALSE(engine.log().Errors().empty());
  const std::string error = engine.log().Errors().front();
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  // Would catch a loader that builds objects while it is still reading and finds the fault
  // afterwards.
  EXPECT_EQ(gAwakes, 0);
  EXPECT_TRUE(engine.scenes().loadedScenes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BrokenScene,
    ::testing::Values(
        BrokenCase{"InvalidJson", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "line 2, column"},
        BrokenCase{"UnknownComponent",
                   R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   "objects[0].components[0].type (object \"A\"): unknown component type \"Nope\""},
        BrokenCase{
            "WrongFieldType",
            R"({"objects": [{"name": "W", "components": [{"type": "Probe", "speed": "fast"}]}]})",
            "objects[0].components[0].speed (object \"W\", type Probe): expected a number, got a "
            "string"},
        BrokenCase{
            "DanglingReference",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "#ghost"}]}]})",
            "objects[0].components[0].target (object \"A\", type Probe): no object with id "
            "\"ghost\""},
        BrokenCase{"ReferenceWithoutComponent",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "#b"}]},
                                   {"name": "B", "id": "b"}]})",
                   "has no Probe component"},
        BrokenCase{
            "UnknownField",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "sped": 2}]}]})",
            "objects[0].components[0].sped (object \"A\", type Probe): unknown field of Probe"},
        BrokenCase{
            "MissingTemplate",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spawn": "prefab:None"}]}]})",
            "template \"None\" not found"},
        BrokenCase{
            "ChildError",
            R"({"objects": [{"name": "A", "children": [{"name": "C", "rotation": [1]}]}]})",
            "objects[0].children[0].rotation (object \"C\"): expected a number, got an array"}),
    [](const auto& param) { return param.param.name; });

// A component in a scene and a resource file go through one reader: the same faults give the
// same texts, with the kind ("component", "resource") and the type named.
TEST(TypedObjects, ComponentsAndResourcesShareOneSetOfErrors) {
  // Each row holds the same mistake twice, once as a component and once as a resource. The third
  // row swaps the two types, so each is registered but used in the wrong role.
  const struct {
    const char* component;  // the component's JSON in a scene
    const char* resource;   // the resource file's JSON
    const char* componentError;
    const char* resourceError;
  } cases[] = {
      {R"({"type": "Probe", "sped": 2})", R"({"type": "Tuning", "sped": 2})",
       "components[0].sped (object \"A\", type Probe): unknown field of Probe",
       "sped (type Tuning): unknown field of Tuning"},
      {R"({"type": "Nothing"})", R"({"type": "Nothing"})",
       "components[0].type (object \"A\"): unknown component type \"Nothing\"",
       "type: unknown resource type \"Nothing\""},
      {R"({"type": "Tuning"})", R"({"type": "Probe"})", "unknown component type \"Tuning\"",
       "unknown resource type \"Probe\""},
      {R"([1])", R"([1])", "expected a component {\"type\": \"Name\", ...}, got an array",
       "expected a resource {\"type\": \"Name\", ...}, got an array"},
      {R"({"speed": 2})", R"({"speed": 2})",
       "expected a component {\"type\": \"Name\", ...}, got an object",
       "expected a resource {\"type\": \"Name\", ...}, got an object"},
      {R"({"type": "Probe", "speed": "fast"})", R"({"type": "Tuning", "speed": "fast"})",
       "speed (object \"A\", type Probe): expected a number, got a string",
       "speed (type Tuning): expected a number, got a string"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // The component is put on an object named "A", which accounts for the path and the object in
    // its error. A resource is the whole file, so its error has neither.
    dir.Write("bad.json",
              std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}");
    dir.Write("resources/Bad.json", c.resource);
    Engine engine(ProbeConfig(dir));
    engine.log().SetEcho(false, false);
    EXPECT_EQ(engine.scenes().LoadSceneFileImmediate("bad.json", LoadSceneMode::Single), nullptr);
    EXPECT_TRUE(engine.log().Contains(c.componentError)) << c.component;
    EXPECT_EQ(engine.assets().LoadResource("Bad"), nullptr);
    // Both loads write to one log, so each resource text contains "resource" or "type Tuning",
    // which the component's error does not, and cannot be matched by mistake.
    EXPECT_TRUE(engine.log().Contains(c.resourceError)) << c.resource;
  }
}

// A file that does not exist gives a null scene and a logged error that names it, as a broken file
// does.
TEST(SceneLoader, MissingFileIsAnErrorNotACrash) {
  TempDir dir;
  Engine engine(ProbeConfig(dir));
  engine.log().SetEcho(false, false);
  EXPECT_EQ(engine.scenes().LoadSceneFileImmediate("nowhere.json", LoadSceneMode::Single), nullptr);
  EXPECT_TRUE(engine.log().Contains("nowhere.json: cannot be read"));
}

TEST(SceneLoader, InstantiatedTemplateAwakesAtTheGivenPlace) {
  TempDir dir;
  dir.Write("prefabs/Ball.json", R"({"name": "Ball", "components": [{"type": "Probe"}],
                                     "children": [{"name": "Glow", "position": [1, 0]}]})");
  dir.Write("s.json", R"({"objects": [{"name": "Parent", "position": [10, 0]}]})");
  gAwakes = 0;
  Engine engine(ProbeConfig(dir));
  Scene* s = engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single);
  auto prefab = engine.assets().GetPrefab("Ball");
  ASSERT_NE(prefab, nullptr);
  GameObject* parent = s->GetRootGameObjects()[0];
  // The position is meant in world space although a parent is given. The parent stands at x = 10,
  // so a position taken as local would put the ball at x = 22.
  GameObject* ball = engine.Instantiate(*prefab, {12, 3, 0}, 90.0f, parent);
  ASSERT_NE(ball, nullptr);
  // Awake has already run when Instantiate returns, with no frame in between.
  EXPECT_EQ(gAwakes, 1);
  EXPECT_EQ(ball->parent(), parent);
  const Vector3 world = ball->transform().position();
  EXPECT_NEAR(world.x, 12, 1e-5);
  EXPECT_NEAR(world.y, 3, 1e-5);
  // The child's offset (1, 0) turned by 90 degrees is (0, 1), which added to (12, 3) gives (12,
  // 4).
  const Vector3 glow = ball->GetChild(0)->transform().position();
  EXPECT_NEAR(glow.x, 12, 1e-5) << "rotated by 90 degrees, the child's +x points up";
  EXPECT_NEAR(glow.y, 4, 1e-5);
}

TEST(AssetFiles, MaterialsAndSpritesReadTheirFieldsAndReportMistakes) {
  TempDir dir;
  dir.Write("materials/Wall.json",
            R"({"shader": "wall", "color": "#ff8000", "floats": {"_MaxDistance": -1}})");
  // The key is misspelled on purpose: an unknown key must refuse the whole material and not be
  // passed over.
  dir.Write("materials/Typo.json", R"({"shadr": "wall"})");
  dir.Write("sprites/Ball.json", R"({"shape": "circle", "size": [0.5, 0.5]})");
  dir.Write("sprites/Bad.json", R"({"size": "big"})");
  Engine engine(ProbeConfig(dir));
  engine.log().SetEcho(false, false);
  Assets& assets = engine.assets();

  auto wall = assets.GetMaterial("Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->shader, "wall");
  EXPECT_FLOAT_EQ(wall->GetFloat(Shader::PropertyToID("_MaxDistance")), -1.0f);
  // Compares pointers, not contents. As the material is shared, a change made through one user is
  // seen by the others.
  EXPECT_EQ(assets.GetMaterial("Wall"), wall) << "cached: every user shares one material";
  auto ball = assets.GetSprite("Ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->size, Vector2(0.5f, 0.5f));

  EXPECT_EQ(assets.GetMaterial("Typo"), nullptr);
  // The message lists the accepted keys, so adding one to materials changes this text.
  EXPECT_TRUE(engine.log().Contains(
      "materials/Typo.json: shadr: unknown field (expected shader, color or floats)"));
  EXPECT_EQ(assets.GetSprite("Bad"), nullptr);
  EXPECT_TRUE(engine.log().Contains("sprites/Bad.json: size: expected [x, y], got a string"));
}

TEST(SceneLoader, AnObjectMayBeATemplateWithItsOwnKeysOnTop) {
  TempDir dir;
  // The template refers to its own child by an id that the scene uses as well.
  dir.Write("prefabs/screens/Panel.json", R"({"name": "Panel", "position": [1, 2],
      "components": [{"type": "Probe", "count": 3, "target": "#label"}],
      "children": [{"name": "Label", "id": "label"}]})");
  // The second object takes the id "label", which the template also uses for its child. Inside the
  // template "#label" must mean that child, while in the scene it must mean this object.
  dir.Write("s.json", R"({"objects": [
      {"name": "Menu", "id": "menu", "prefab": "prefab:screens/Panel", "active": false,
       "position": [5, 6], "children": [{"name": "Extra"}]},
      {"prefab": "prefab:screens/Panel", "id": "label"},
      {"name": "User", "components": [{"type": "Probe", "target": "#menu", "other": "#label"}]}]})");
  Engine engine(ProbeConfig(dir));
  Scene* s = engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single);
  ASSERT_NE(s, nullptr) << engine.log().Errors().front();
  const std::vector<GameObject*> roots = s->GetRootGameObjects();
  ASSERT_EQ(roots.size(), 3u);
  GameObject* menu = roots[0];
  EXPECT_EQ(menu->name(), "Menu");
  EXPECT_FALSE(menu->activeSelf());
  // The scene's position replaces the template's (1, 2) and is not added to it.
  EXPECT_NEAR(menu->transform().localPosition().x, 5, 1e-6);
  // Children are the exception to replacing: those of the scene are added after the template's
  // own, so Label stays at 0 and Extra follows.
  ASSERT_EQ(menu->childCount(), 2);
  EXPECT_EQ(menu->GetChild(1)->name(), "Extra");
  Probe* probe = menu->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 3);
  EXPECT_EQ(probe->target, menu->GetChild(0)) << "the template's own #label";
  EXPECT_EQ(roots[1]->name(), "Panel");
  // Each instance points at its own child; the two do not share one target.
  EXPECT_EQ(roots[1]->GetComponent<Probe>()->target, roots[1]->GetChild(0));
  const Probe* user = roots[2]->GetComponent<Probe>();
  // The target is found although the scene makes that object inactive.
  EXPECT_EQ(user->target, menu);
  EXPECT_EQ(user->other, roots[1]->GetComponent<Probe>()) << "the scene's #label";
}

TEST(SceneLoader, TemplateErrorsNameTheTemplateAndBuildNothing) {
  struct Case {
    const char* name;
    const char* scene;
    const char* expected;
  };
  // The file named in the error shows where the fault lies: the template's for a bad value inside
  // it, the scene's for a reference that leads nowhere or is no reference.
  const Case cases[] = {
      {"error inside", R"({"objects": [{"prefab": "prefab:Broken"}]})",
       "prefabs/Broken.json: components[0].speed (object \"Broken\", type Probe): expected a "
       "number, got a string"},
      {"missing", R"({"objects": [{"name": "A", "prefab": "prefab:Nowhere"}]})",
       "s.json: objects[0].prefab (object \"A\"): template \"Nowhere\" not found"},
      {"not a reference", R"({"objects": [{"prefab": null}]})",
       "s.json: objects[0].prefab: expected a reference \"prefab:Name\", got null"},
      {"includes itself", R"({"objects": [{"prefab": "prefab:Loop"}]})",
       "templates include one another more than 16 deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("prefabs/Broken.json",
              R"({"name": "Broken", "components": [{"type": "Probe", "speed": "x"}]})");
    // The template contains itself as a child, so loading it would never end by itself. The limit
    // of 16 levels turns that into an error.
    dir.Write("prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "prefab:Loop"}]})");
    dir.Write("s.json", c.scene);
    Engine engine(ProbeConfig(dir));
    engine.log().SetEcho(false, false);
    EXPECT_EQ(engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single), nullptr);
    EXPECT_TRUE(engine.log().Contains(c.expected)) << engine.log().Errors().front();
  }
}
