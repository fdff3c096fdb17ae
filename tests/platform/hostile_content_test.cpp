// Content files written to break the loader: numbers beyond what the parser or a field holds,
// nesting and sizes beyond the content limits. Each must give one error naming the file and
// the place, build nothing and leave the program running.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_types.h"
#include "platform/engine.h"
#include "platform/scene/limits.h"
#include "platform/scene/loader.h"
#include "support/temp_dir.h"

namespace {

// Gives hostile numbers four places to land: a float, an int, a vector and a list, since the
// errors for a vector or list also carry the index of the element. The list serves the nesting and
// length cases as well.
class Gauge : public Component {
 public:
  float level = 0.0f;
  int notches = 0;
  Vector3 direction;
  std::vector<float> weights;

  static void DescribeFields(FieldTable<Gauge>& t) {
    // These strings are the JSON keys, bound to members by pointer. They also appear word for word
    // in the expected errors, so renaming one means changing those texts too.
    t.Add("level", &Gauge::level)
        .Add("notches", &Gauge::notches)
        .Add("direction", &Gauge::direction)
        .Add("weights", &Gauge::weights);
  }
};

/// A resource type (assets/resources/NAME.json).
class Tuning : public Object {
 public:
  // Mirrors the float and int of Gauge for resource files, where an error names only the type, as
  // in "steps (type Tuning)", because no object holds the value.
  float gain = 1.0f;
  int steps = 0;
  static void DescribeFields(FieldTable<Tuning>& t) {
    t.Add("gain", &Tuning::gain).Add("steps", &Tuning::steps);
  }
};

// One value decides both where a case's text is written and which call reads it back, so a new
// kind needs a branch in FileOf and in Load.
enum class Kind { Scene, Template, Resource, Material, Sprite, Build };

/// The file each kind is read from.
std::string FileOf(Kind kind) {
  // The paths are relative to the assets folder and double as text the error must contain. The
  // base names T, R, M and S have to match the names that Load and the test's helper scene ask
  // for.
  switch (kind) {
    case Kind::Scene:
      return "s.json";
    case Kind::Template:
      return "prefabs/T.json";
    case Kind::Resource:
      return "resources/R.json";
    case Kind::Material:
      return "materials/M.json";
    case Kind::Sprite:
      return "sprites/S.json";
    case Kind::Build:
      return "build.json";
  }
  // Reached only by a value that is none of the enumerators; the function still has to return
  // something on that path.
  return "";
}

/// Reads the file of `kind` the way the game does; true when it loaded.
bool Load(Engine& engine, Kind kind) {
  // The calls below report failure in two ways, a null pointer or, for the build file, false. Both
  // are folded into one bool so that the test can treat all kinds alike.
  Assets& assets = engine.assets();
  switch (kind) {
    case Kind::Scene:
    // A template is loaded by way of a scene that refers to it, so both kinds open s.json. For
    // Kind::Template the test writes that scene itself, and the error must still name the
    // template's file.
    case Kind::Template:
      return engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single) != nullptr;
    case Kind::Resource:
      return assets.LoadResource("R") != nullptr;
    case Kind::Material:
      return assets.GetMaterial("M") != nullptr;
    case Kind::Sprite:
      return assets.GetSprite("S") != nullptr;
    case Kind::Build: {
      // Takes the scene names that LoadBuildFile hands back; they are dropped, since only success
      // or failure matters here.
      std::vector<std::string> scenes;
      return assets.LoadBuildFile(scenes);
    }
  }
  return false;
}

// Puts `depth` nested arrays where the weights belong. The text before them is 71 characters long
// and already opens five levels, so the 129th level is the 124th bracket, at column 71 + 124 =
// 195, which is the column the SceneNestedTooDeep case expects.
std::string Nested(size_t depth) {
  return R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "weights": )" +
         std::string(depth, '[') + std::string(depth, ']') + "}]}]}";
}

// The name alone is as long as the whole file may be, so the JSON around it takes the file past
// the limit. The text is well formed, which leaves its size as the only fault when it is read as a
// scene.
std::string Oversized() {
  std::string text = R"({"objects": [{"name": ")";
  text += std::string(kMaxContentFileBytes, 'x');
  return text + "\"}]}";
}

/// `count` copies of `item`, comma-separated.
std::string Repeat(const std::string& item, int count) {
  // The separator goes before every item but the first, so the result can be placed straight into
  // a JSON array. A count of 0 gives an empty string, hence an empty array.
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? ", " : "") + item;
  return out;
}

// Wraps a comma-separated list of object descriptions. The first one becomes objects[0] in the
// error paths.
std::string SceneOf(const std::string& objects) {
  return R"({"objects": [)" + objects + "]}";
}

/// An object with `levels` levels of children below it.
std::string ChildChain(int levels) {
  // Opens all levels first and then closes them in the second loop. With 1 level the result is
  // {"name": "Root", "children": [{"name": "C"}]}: the root does not count as a level, so `levels`
  // levels make levels + 1 objects.
  std::string text = R"({"name": "Root")";
  for (int i = 0; i < levels; ++i) text += R"(, "children": [{"name": "C")";
  for (int i = 0; i < levels; ++i) text += "}]";
  return text + "}";
}

/// 63 objects of 64 box colliders, then one polygon collider with `corners` corners.
std::string ShapesScene(int corners) {
  // The boxes use up 63 * 64 = 4032 of the 4096 shapes a scene may hold, which leaves 64. A
  // polygon is expected to count one shape per corner, so 64 corners just fit and 65 do not. The
  // corners all lie at one point because only their number matters.
  return SceneOf(
      Repeat(R"({"components": [)" + Repeat(R"({"type": "BoxCollider2D"})", 64) + "]}", 63) +
      R"(, {"components": [{"type": "PolygonCollider2D", "points": [)" + Repeat("[0, 0]", corners) +
      "]}]}");
}

// One file text and the error it must cause. The test looks at the first logged error only, so the
// fault under test has to be the first one the loader reports for that text.
struct HostileCase {
  // Also becomes the last part of the test's name through the lambda at the end of the suite.
  // GoogleTest accepts only letters, digits and underscores there, and each name must be unique
  // within the suite.
  const char* name;
  Kind kind;
  // A string and not a literal pointer, since many of the texts are put together at run time and
  // some are megabytes long.
  std::string text;
  const char* expected;  // must appear in the error, as must "<file>: "
};

// GoogleTest finds this overload by argument type when it prints a parameter. Without it the
// output would show the raw bytes of the struct in place of the case's name.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileContent : public ::testing::TestWithParam<HostileCase> {};

// Writes the case's file into a fresh assets folder, lets a new engine read it through Load and
// checks the first error. A folder and an engine per case mean that no cached asset or earlier
// error can carry over.
TEST_P(HostileContent, IsRefusedWithTheFileAndThePlace) {
  // Bound by reference because copying the parameter would copy its text, over 4 MiB for the
  // oversized cases.
  const HostileCase& c = GetParam();
  TempDir dir;
  dir.Write(FileOf(c.kind), c.text);
  // Without a scene that refers to it, the template would not be read by Load at all. This scene
  // has no fault of its own, so the first error has to come from the template.
  if (c.kind == Kind::Template) dir.Write("s.json", R"({"objects": [{"prefab": "prefab:T"}]})");
  // Written for every case, though only TooManyObjectsThroughTemplates refers to it. One instance
  // makes 21 objects, the root and 20 children. The 195 instances at indexes 0 to 194 make 4095
  // objects, so the one at objects[195] passes 4096.
  dir.Write("prefabs/Leaf.json", R"({"children": [)" + Repeat("{}", 20) + "]}");
  EngineConfig config;
  config.assetsDir = dir.path();
  // Components and resources share one registry, so both test types are registered here. The
  // colliders, bodies and renderers in the cases are not, since the engine knows them by itself.
  config.registerTypes = [](ComponentRegistry& r) {
    r.Register<Gauge>("Gauge");
    r.Register<Tuning>("Tuning");
  };
  Engine engine(config);
  engine.log().SetEcho(false, false);
  EXPECT_FALSE(Load(engine, c.kind));
  // Has to stop the test when the log is empty, because front() on an empty list is undefined.
  ASSERT_FALSE(engine.log().Errors().empty());
  const std::string error = engine.log().Errors().front();
  // The colon and space tie the match to the start of a message about this file, so a mere mention
  // of its path elsewhere is less likely to pass. This check and the next look at the same entry.
  EXPECT_NE(error.find(FileOf(c.kind) + ": "), std::string::npos) << error;
  EXPECT_NE(error.find(c.expected), std::string::npos) << error;
}

// Lines and columns count from 1 and point at the first character of the fault: in the first case
// the second line has 29 characters before 1e400, hence column 30. Indexes in paths count from 0,
// so with 4097 objects the one too many is objects[4096]. Where a limit has a constant, the text
// is built from it, but the expected message spells the number out, so changing a limit means
// changing both. The two ChildrenTooDeep cases share one text and check two parts of its error.
INSTANTIATE_TEST_SUITE_P(
    Loader, HostileContent,
    ::testing::Values(
        // Numbers the parser cannot hold: the error points at the number.
        HostileCase{"SceneNumberBeyondDouble", Kind::Scene,
                    "{\"objects\": [\n  {\"name\": \"A\", \"position\": [1e400, 0]}\n]}",
                    "line 2, column 30: number 1e400 is out of range"},
        HostileCase{"SceneNegativeNumberBeyondDouble", Kind::Scene,
                    R"({"objects": [{"name": "A", "rotation": -1e400}]})",
                    "line 1, column 40: number -1e400 is out of range"},
        HostileCase{"TemplateNumberBeyondDouble", Kind::Template,
                    R"({"name": "T", "components": [{"type": "Gauge", "level": 1e400}]})",
                    "line 1, column 57: number 1e400 is out of range"},
        HostileCase{"ResourceNumberBeyondDouble", Kind::Resource,
                    R"({"type": "Tuning", "gain": 2e308})", "number 2e308 is out of range"},
        HostileCase{"MaterialNumberBeyondDouble", Kind::Material,
                    R"({"floats": {"_MaxDistance": -1e999}})", "number -1e999 is out of range"},
        HostileCase{"SpriteNumberBeyondDouble", Kind::Sprite, R"({"size": [1, 1E400]})",
                    "number 1E400 is out of range"},
        HostileCase{"BuildNumberBeyondDouble", Kind::Build, R"({"scenes": [], "layers": [1e400]})",
                    "number 1e400 is out of range"},
        HostileCase{"WholeNumberBeyondDoubleDigitByDigit", Kind::Scene,
                    R"({"objects": [{"rotation": 1)" + std::string(400, '0') + "}]}",
                    "line 1, column 27: number 1000"},
        // Nesting and size.
        HostileCase{"SceneNestedTooDeep", Kind::Scene, Nested(100000),
                    "line 1, column 195: arrays and objects nested more than 128 deep"},
        HostileCase{"TemplateNestedTooDeep", Kind::Template,
                    std::string(200, '[') + std::string(200, ']'),
                    "line 1, column 129: arrays and objects nested more than 128 deep"},
        HostileCase{"SceneTooLarge", Kind::Scene, Oversized(), "s.json: is larger than 4 MiB"},
        HostileCase{"ResourceTooLarge", Kind::Resource, Oversized(),
                    "R.json: is larger than 4 MiB"},
        // Numbers a field cannot hold.
        HostileCase{
            "WholeNumberBeyond32Bits", Kind::Scene,
            R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "notches": 4294967656}]}]})",
            "objects[0].components[0].notches (object \"A\", type Gauge): out of range: "
            "4294967656 (expected a whole number from -2147483648 to 2147483647)"},
        HostileCase{"WholeNumberBelow32Bits", Kind::Scene,
                    R"({"objects": [{"components": [{"type": "Gauge", "notches": -2147483649}]}]})",
                    "notches (object \"GameObject\", type Gauge): out of range: -2147483649"},
        HostileCase{"HugeFractionalForWholeNumber", Kind::Scene,
                    R"({"objects": [{"components": [{"type": "Gauge", "notches": 1e30}]}]})",
                    "notches (object \"GameObject\", type Gauge): out of range: 1e+30"},
        HostileCase{"HugeUnsignedForWholeNumber", Kind::Resource,
                    R"({"type": "Tuning", "steps": 18446744073709551615})",
                    "steps (type Tuning): out of range: 18446744073709551615"},
        HostileCase{"NumberBeyondFloat", Kind::Scene,
                    R"({"objects": [{"components": [{"type": "Gauge", "level": 1e39}]}]})",
                    "level (object \"GameObject\", type Gauge): out of range: 1e+39 (expected a "
                    "number from -3.402823466e+38 to 3.402823466e+38)"},
        HostileCase{
            "VectorElementBeyondFloat", Kind::Scene,
            R"({"objects": [{"components": [{"type": "Gauge", "direction": [0, -1e39]}]}]})",
            "objects[0].components[0].direction[1] (object \"GameObject\", type Gauge): "
            "out of range: -1e+39"},
        HostileCase{"ListElementBeyondFloat", Kind::Template,
                    R"({"components": [{"type": "Gauge", "weights": [1, 2, 4e38]}]})",
                    "components[0].weights[2] (object \"GameObject\", type Gauge): out of range"},
        HostileCase{"TransformBeyondFloat", Kind::Scene,
                    R"({"objects": [{"name": "A", "scale": [1, 1, 1e39]}]})",
                    "objects[0].scale[2] (object \"A\"): out of range: 1e+39"},
        HostileCase{"ResourceFieldBeyondFloat", Kind::Resource,
                    R"({"type": "Tuning", "gain": -5e38})", "gain (type Tuning): out of range"},
        HostileCase{"MaterialFloatBeyondFloat", Kind::Material,
                    R"({"floats": {"_MaxDistance": 1e39}})",
                    "floats._MaxDistance: out of range: 1e+39"},
        HostileCase{"SpriteSizeBeyondFloat", Kind::Sprite, R"({"size": [1e39, 1]})",
                    "size[0]: out of range: 1e+39"},
        HostileCase{"ColourBeyondFloat", Kind::Sprite, R"({"color": [1, 1, 1e300]})",
                    "color[2]: out of range: 1e+300"},
        HostileCase{"ColourComponentAboveOne", Kind::Material, R"({"color": [1, 2, 1]})",
                    "color[1]: out of range: 2 (expected a number from 0 to 1)"},
        // Sizes and masses the physics cannot take.
        HostileCase{"CircleRadiusOverflowsTheMass", Kind::Scene,
                    R"({"objects": [{"name": "Piece", "components": [
                        {"type": "CircleCollider2D", "radius": 1e30}, {"type": "Rigidbody2D"}]}]})",
                    "objects[0].components[0].radius (object \"Piece\", type CircleCollider2D): "
                    "out of range: 1e+30 (expected a number from 0 to 10000)"},
        HostileCase{
            "NegativeBoxSize", Kind::Template,
            R"({"name": "Box", "components": [{"type": "BoxCollider2D", "size": [1, -2]}]})",
            "components[0].size[1] (object \"Box\", type BoxCollider2D): out of range: -2"},
        HostileCase{"PolygonPointFarAway", Kind::Scene,
                    R"({"objects": [{"components": [{"type": "PolygonCollider2D",
                        "points": [[0, 0], [1e6, 0], [0, 1]]}]}]})",
                    "objects[0].components[0].points[1][0] (object \"GameObject\", type "
                    "PolygonCollider2D): out of range: 1000000"},
        HostileCase{"MassOverflowsTheInertia", Kind::Template,
                    R"({"name": "Piece", "components": [{"type": "CircleCollider2D"},
                        {"type": "Rigidbody2D", "mass": 3.5e38}]})",
                    "components[1].mass (object \"Piece\", type Rigidbody2D): out of range: "
                    "3.5e+38 (expected a number from 0 to 1000000)"},
        HostileCase{"NegativeMass", Kind::Scene,
                    R"({"objects": [{"components": [{"type": "Rigidbody2D", "mass": -1}]}]})",
                    "mass (object \"GameObject\", type Rigidbody2D): out of range: -1"},
        HostileCase{"PositionFarAway", Kind::Scene,
                    R"({"objects": [{"name": "A", "position": [0, 2e5]}]})",
                    "objects[0].position[1] (object \"A\"): out of range: 200000"},
        HostileCase{"RotationOfManyTurns", Kind::Template, R"({"name": "T", "rotation": 1e9})",
                    "rotation (object \"T\"): out of range: 1000000000"},
        // References that would leave the assets folder.
        HostileCase{"TemplateOutsideTheAssets", Kind::Scene,
                    R"({"objects": [{"name": "A", "prefab": "prefab:../../outside"}]})",
                    "objects[0].prefab (object \"A\"): \"prefab:../../outside\" names a file "
                    "outside the assets folder"},
        HostileCase{
            "MaterialByAbsolutePath", Kind::Template,
            R"({"components": [{"type": "SpriteRenderer", "material": "material:/etc/x"}]})",
            "components[0].material (object \"GameObject\", type SpriteRenderer): "
            "\"material:/etc/x\" names a file outside the assets folder"},
        HostileCase{
            "PictureOutsideTheAssets", Kind::Scene,
            R"({"objects": [{"components": [{"type": "Image", "picture": "picture:a/../../b"}]}]})",
            "picture (object \"GameObject\", type Image): \"picture:a/../../b\" names a "
            "file outside the assets folder"},
        HostileCase{
            "ClipOutsideTheAssets", Kind::Scene,
            R"({"objects": [{"components": [{"type": "AudioSource", "clip": "clip:..\\x.wav"}]}]})",
            "clip (object \"GameObject\", type AudioSource): \"clip:..\\x.wav\" names a "
            "file outside the assets folder"},
        // The build list.
        HostileCase{"BuildWithMoreLayersThanBits", Kind::Build,
                    R"({"scenes": [], "layers": [)" + Repeat(R"("L")", 33) + "]}",
                    "layers: more than 32 layers"},
        HostileCase{"BuildLayerNotAName", Kind::Build, R"({"scenes": [], "layers": ["A", 1]})",
                    "layers[1]: expected a string"},
        HostileCase{"BuildSceneAboveTheAssets", Kind::Build,
                    R"({"scenes": ["levels/a.json", "../../x.json"]})",
                    "scenes[1]: \"../../x.json\" names a file outside the assets folder"},
        HostileCase{"BuildSceneByAbsolutePath", Kind::Build, R"({"scenes": ["/etc/x.json"]})",
                    "scenes[0]: \"/etc/x.json\" names a file outside the assets folder"},
        HostileCase{"BuildSceneThroughADot", Kind::Build, R"({"scenes": ["./a.json"]})",
                    "scenes[0]: \"./a.json\" names a file outside the assets folder"},
        // Counts.
        HostileCase{"TooManyObjects", Kind::Scene, SceneOf(Repeat("{}", kMaxObjectsPerScene + 1)),
                    "objects[4096]: more than 4096 objects in one scene"},
        HostileCase{"TooManyObjectsThroughTemplates", Kind::Scene,
                    SceneOf(Repeat(R"({"prefab": "prefab:Leaf"})", 200)),
                    "objects[195]: more than 4096 objects in one scene"},
        HostileCase{"TooManyChildren", Kind::Scene,
                    SceneOf(R"({"name": "Wall", "children": [)" +
                            Repeat("{}", kMaxChildrenPerObject + 1) + "]}"),
                    "objects[0].children (object \"Wall\"): more than 128 children on one object"},
        HostileCase{"TooManyComponents", Kind::Template,
                    R"({"name": "Busy", "components": [)" +
                        Repeat(R"({"type": "Gauge"})", kMaxComponentsPerObject + 1) + "]}",
                    "components (object \"Busy\"): more than 64 components on one object"},
        HostileCase{"ListTooLong", Kind::Template,
                    R"({"name": "L", "components": [{"type": "Gauge", "weights": [)" +
                        Repeat("0", kMaxListElements + 1) + "]}]}",
                    "components[0].weights (object \"L\", type Gauge): more than 1024 elements"},
        HostileCase{"PolygonWithTooManyCorners", Kind::Scene,
                    SceneOf(R"({"components": [{"type": "PolygonCollider2D", "points": [)" +
                            Repeat("[0, 0]", 257) + "]}]}"),
                    "objects[0].components[0].points (object \"GameObject\", type "
                    "PolygonCollider2D): more than 256 elements"},
        HostileCase{"TooManyCollisionShapes", Kind::Scene,
                    SceneOf(Repeat(R"({"components": [)" +
                                       Repeat(R"({"type": "BoxCollider2D"})", 64) + "]}",
                                   kMaxShapesPerScene / 64) +
                            R"(, {"components": [{"type": "CircleCollider2D"}]})"),
                    "objects[64].components[0] (object \"GameObject\", type CircleCollider2D): "
                    "more than 4096 collision shapes in one scene"},
        HostileCase{"TooManyCollisionShapesThroughCorners", Kind::Scene,
                    ShapesScene(kMaxShapesPerScene - 63 * 64 + 1),
                    "objects[63].components[0] (object \"GameObject\", type PolygonCollider2D): "
                    "more than 4096 collision shapes in one scene"},
        HostileCase{"ChildrenTooDeep", Kind::Scene, SceneOf(ChildChain(kMaxChildDepth + 1)),
                    "objects[0].children[0]"},
        HostileCase{"ChildrenTooDeepSaysSo", Kind::Scene, SceneOf(ChildChain(kMaxChildDepth + 1)),
                    ": children nested more than 32 deep"}),
    [](const auto& param) { return std::string(param.param.name); });

// The counterpart to the range cases above: values just inside the limits must load, so that the
// checks do not refuse too much.
TEST(HostileContent, NumbersAtTheEdgesOfTheirTypesStillLoad) {
  TempDir dir;
  // The second object writes its int as 2147483647.0, which shows that a number with a decimal
  // point is accepted for an int field when its value is whole. 3.4e38 lies just under the largest
  // float, about 3.4028e38.
  dir.Write("s.json", R"({"objects": [{"components": [{"type": "Gauge", "notches": -2147483648,
      "level": 3.4e38, "direction": [-3.4e38, 1e-400, 2147483647.0]}]},
      {"components": [{"type": "Gauge", "notches": 2147483647.0}]}]})");
  EngineConfig config;
  config.assetsDir = dir.path();
  config.registerTypes = [](ComponentRegistry& r) { r.Register<Gauge>("Gauge"); };
  Engine engine(config);
  Scene* scene = engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single);
  // The streamed text is evaluated only when the assertion fails, so front() is not called on the
  // empty log of a successful load.
  ASSERT_NE(scene, nullptr) << engine.log().Errors().front();
  const Gauge* low = scene->GetRootGameObjects()[0]->GetComponent<Gauge>();
  // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would be a
  // negated literal of a wider type.
  EXPECT_EQ(low->notches, -2147483647 - 1);
  EXPECT_FLOAT_EQ(low->level, 3.4e38f);
  // Too small a number is not treated like too large a one: 1e-400 becomes 0, while 1e400 is an
  // error. The last element cannot be held exactly by a float, and the expected value rounds in
  // the same way.
  EXPECT_EQ(low->direction, Vector3(-3.4e38f, 0.0f, 2147483647.0f)) << "1e-400 reads as 0";
  EXPECT_EQ(scene->GetRootGameObjects()[1]->GetComponent<Gauge>()->notches, 2147483647);
}

// Fills several limits at once in one scene, then reads the built objects back to show that
// nothing was cut short. Together with the cases one past each limit, it pins the limits to their
// exact values.
TEST(HostileContent, AFileAtEveryCountLimitLoads) {
  TempDir dir;
  // One object with the most components (one with the longest list), one with the most
  // children, one chain of children as deep as allowed; the rest of the objects one after the
  // other.
  const int others = kMaxObjectsPerScene - 1 - (1 + kMaxChildrenPerObject) - (1 + kMaxChildDepth);
  // The objects add up to the limit exactly: 1 for Busy, 129 for Wall and its children, 33 for the
  // chain, and 4096 - 1 - 129 - 33 = 3933 plain ones. Busy gets its 64 components as one Gauge
  // with the long list and 63 empty ones.
  dir.Write("s.json",
            SceneOf(R"({"name": "Busy", "components": [{"type": "Gauge", "weights": [)" +
                    Repeat("0.5", kMaxListElements) + "]}, " +
                    Repeat(R"({"type": "Gauge"})", kMaxComponentsPerObject - 1) + "]}, " +
                    R"({"name": "Wall", "children": [)" + Repeat("{}", kMaxChildrenPerObject) +
                    "]}, " + ChildChain(kMaxChildDepth) + ", " + Repeat("{}", others)));
  EngineConfig config;
  config.assetsDir = dir.path();
  config.registerTypes = [](ComponentRegistry& r) { r.Register<Gauge>("Gauge"); };
  Engine engine(config);
  Scene* scene = engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single);
  ASSERT_NE(scene, nullptr) << engine.log().Errors().front();
  const std::vector<GameObject*> roots = scene->GetRootGameObjects();
  // Only roots are counted here: Busy, Wall, the top of the chain and the plain objects, 3 + 3933
  // = 3936. The assertion also guards the indexing below.
  ASSERT_EQ(roots.size(), static_cast<size_t>(3 + others));
  EXPECT_EQ(roots[0]->components().size(), static_cast<size_t>(kMaxComponentsPerObject));
  // The Gauge with the long list is written first because GetComponent is expected to return the
  // first match; the other 63 have no weights.
  EXPECT_EQ(roots[0]->GetComponent<Gauge>()->weights.size(), kMaxListElements);
  EXPECT_EQ(roots[1]->childCount(), kMaxChildrenPerObject);
  int depth = 0;
  // Steps down through the first child until an object has none. The root is not counted, which
  // matches how ChildChain counts its levels.
  for (GameObject* o = roots[2]; o->childCount() > 0; o = o->GetChild(0)) ++depth;
  EXPECT_EQ(depth, kMaxChildDepth);
}

TEST(HostileContent, CollisionShapesUpToTheLimitLoad) {
  TempDir dir;
  // Passes 4096 - 4032 = 64 corners, the largest polygon that still fits. The case
  // TooManyCollisionShapesThroughCorners asks for one corner more and must fail.
  dir.Write("s.json", ShapesScene(kMaxShapesPerScene - 63 * 64));
  EngineConfig config;
  config.assetsDir = dir.path();
  Engine engine(config);
  Scene* scene = engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single);
  ASSERT_NE(scene, nullptr) << engine.log().Errors().front();
  // 63 objects with boxes and the one with the polygon.
  EXPECT_EQ(scene->GetRootGameObjects().size(), 64u);
}

// A file with thousands of faults must not flood the log. The report stops after 50 faults and
// says that there are more.
TEST(HostileContent, AFileBrokenEverywhereReportsTheFirstErrorsOnly) {
  TempDir dir;
  // Each entry is a number where an object description belongs, so each of the 10000 is a fault of
  // its own.
  dir.Write("s.json", SceneOf(Repeat("1", 10000)));
  EngineConfig config;
  config.assetsDir = dir.path();
  Engine engine(config);
  engine.log().SetEcho(false, false);
  EXPECT_EQ(engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single), nullptr);
  // All the checks below search this one entry, so the faults of a file are expected to arrive
  // joined in a single message and not as one log entry each.
  const std::string error = engine.log().Errors().front();
  EXPECT_NE(error.find("s.json: objects[49]: expected an object description"), std::string::npos);
  // Indexes 0 to 49 are the 50 faults shown, so objects[50] is the first that must be left out.
  EXPECT_EQ(error.find("objects[50]"), std::string::npos) << error;
  EXPECT_NE(error.find("s.json: more errors; only the first 50 are shown"), std::string::npos);
}

// Two references to one broken file must not repeat its faults. The file is reported once, and
// whoever refers to it gets a message saying that the file has errors, which differs from the one
// for a file that does not exist.
TEST(HostileContent, ABrokenTemplateIsReportedOnceAndNotAsMissing) {
  TempDir dir;
  dir.Write("prefabs/T.json", R"({"name": "T", "rotation": 1e400})");
  dir.Write("materials/M.json", R"({"floats": {"_X": 1e39}})");
  // Both ways of referring to an asset are used twice: as the base of an object, and as a field of
  // a component.
  dir.Write("s.json", R"({"objects": [{"prefab": "prefab:T"}, {"prefab": "prefab:T"},
      {"components": [{"type": "SpriteRenderer", "material": "material:M"},
                      {"type": "SpriteRenderer", "material": "material:M"}]}]})");
  EngineConfig config;
  config.assetsDir = dir.path();
  Engine engine(config);
  engine.log().SetEcho(false, false);
  EXPECT_EQ(engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single), nullptr);
  int templateErrors = 0, materialErrors = 0;
  for (const std::string& e : engine.log().Errors()) {
    // The comparison adds 1 for each log entry that holds the text, so this counts entries and not
    // occurrences within one entry.
    templateErrors += e.find("prefabs/T.json: line 1, column 27") != std::string::npos;
    materialErrors += e.find("materials/M.json: floats._X: out of range") != std::string::npos;
  }
  EXPECT_EQ(templateErrors, 1);
  EXPECT_EQ(materialErrors, 1);
  // Checks the second reference, objects[1], because that is where a remembered failure could be
  // taken for a missing file.
  EXPECT_TRUE(engine.log().Contains(
      "s.json: objects[1].prefab: template \"T\" could not be loaded (prefabs/T.json has errors)"));
  EXPECT_TRUE(engine.log().Contains("material \"M\" could not be loaded"));
  // These are the words used for an absent template, and both files do exist.
  EXPECT_FALSE(engine.log().Contains("not found"));
}

TEST(HostileContent, AFolderInPlaceOfAFileSaysSo) {
  TempDir dir;
  // A folder can bear the name of a file and may pass a plain test for existence, so the loader
  // has to tell the two apart. The second call also creates the materials folder above it.
  std::filesystem::create_directories(dir / "s.json");
  std::filesystem::create_directories(dir / "materials/M.json");
  EngineConfig config;
  config.assetsDir = dir.path();
  Engine engine(config);
  engine.log().SetEcho(false, false);
  EXPECT_EQ(engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single), nullptr);
  EXPECT_EQ(engine.assets().GetMaterial("M"), nullptr);
  EXPECT_TRUE(engine.log().Contains("s.json: is not a regular file"));
  EXPECT_TRUE(engine.log().Contains("materials/M.json: is not a regular file"));
}

TEST(HostileContent, NestingUpToTheLimitParses) {
  std::string error;
  // Unlike Nested this adds nothing around the brackets, so `depth` is the true depth of the whole
  // text and the column of the deepest opening bracket.
  const auto nested = [](size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // Exactly 128 levels parse and the 129th is refused, which fixes the limit from both sides.
  EXPECT_NE(Assets::ParseJson(nested(kMaxJsonDepth), error), nullptr) << error;
  EXPECT_EQ(Assets::ParseJson(nested(kMaxJsonDepth + 1), error), nullptr);
  // The parser is given text and no file name, so its error holds only the place.
  EXPECT_EQ(error, "line 1, column 129: arrays and objects nested more than 128 deep");
}

}  // namespace

// A scene of the build list names a file of the assets folder only: one missing there is
// missing, even when the working folder holds a file of that name (a command line's --scene
// may be read from there).
TEST(HostileContent, ABuildSceneIsNeverReadFromTheWorkingFolder) {
  TempDir dir;
  // The working folder is shared with other tests and runs, so the name borrows that of the
  // temporary folder to avoid a clash.
  const std::string name = "innerline-cwd-" + dir.path().filename().string();
  const std::filesystem::path beside = std::filesystem::current_path() / name;
  std::filesystem::create_directories(beside);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the engine looks for it.
  std::ofstream(beside / "s.json") << R"({"objects": [{"name": "FromOutside"}]})";
  // The entry is a plain relative path, so it passes the check for names outside the assets
  // folder. Nothing is written under that name in the assets folder, which leaves only the file in
  // the working folder to be picked up by mistake.
  dir.Write("build.json", R"({"scenes": [")" + name + R"(/s.json"]})");
  EngineConfig config;
  config.assetsDir = dir.path();
  {
    // The engine lives in an inner block so that it is gone before the folder it read from is
    // removed.
    Engine engine(config);
    engine.log().SetEcho(false, false);
    // The index refers to the build list, so this load takes the strict path, while
    // LoadSceneFileImmediate further down takes a name as a command line would give it.
    EXPECT_EQ(engine.scenes().LoadSceneImmediate(0, LoadSceneMode::Single), nullptr);
    EXPECT_TRUE(engine.log().Contains("LOAD: " + name + "/s.json: cannot be read"))
        << testing::PrintToString(engine.log().Errors());
    // The same relative name on the command line is read from the working folder.
    EXPECT_NE(engine.scenes().LoadSceneFileImmediate(name + "/s.json", LoadSceneMode::Single),
              nullptr);
  }
  // The checks above are EXPECTs on purpose of reaching this line: an ASSERT would return early on
  // failure and leave the folder behind in the working folder.
  std::filesystem::remove_all(beside);
}

namespace {

/// An object description holding `boxes` box colliders, 64 to a child.
std::string BoxesObject(const std::string& name, int boxes) {
  // Splits the boxes because one object may hold only 64 components: 100 boxes become children of
  // 64 and 36. With 0 boxes the list of children stays empty. As an object may have at most 128
  // children, this works for up to 8192 boxes.
  std::string children;
  for (int left = boxes; left > 0; left -= 64)
    children += std::string(children.empty() ? "" : ", ") + R"({"components": [)" +
                Repeat(R"({"type": "BoxCollider2D"})", std::min(left, 64)) + "]}";
  // The name serves as the id too, so that a scene can refer to the object as "#Front".
  return R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "children": [)" + children + "]}";
}

}  // namespace

// The game's components that instantiate templates or copies while they run (a ball's eight
// death pieces, the goal's sparks, the camera's second tile of each background layer): what
// they will add counts with the scene that holds them, and past the limit the scene is
// refused with the template named, before anything is built in the physics.
TEST(HostileContent, WhatComponentsInstantiateInPlayCountsWithTheScene) {
  // The sums behind the cases: 8 * 4032 is far past 4096; 8 * 512 = 4096 fits exactly, and one box
  // more does not; 4000 sparks and a floor of 100 make 4100; a layer of 2100 and its copy make
  // 4200. Where the limit is passed, the error names the component that instantiates, even if a
  // plain collider later in the scene is what tips the sum.
  struct Case {
    const char* name;
    // With 0 the template is still written but holds no shapes, for the cases that do not refer to
    // it.
    int pieceBoxes;       // boxes of prefabs/Piece.json
    std::string objects;  // the scene's objects
    const char* error;    // empty: the scene loads
  } cases[] = {
      {"death pieces of 64 x 63 boxes, eight of them", 64 * 63,
       R"({"name": "Ball", "components": [{"type": "Player", "dieParticlePrefab": "prefab:Piece"}]})",
       "objects[0].components[0] (object \"Ball\", type Player): more than 4096 collision shapes "
       "in one scene: it instantiates template prefabs/Piece.json 8 times while it runs, 4032 "
       "shapes each"},
      {"death pieces of 512 boxes, eight of them fill the limit", 512,
       R"({"name": "Ball", "components": [{"type": "Player", "dieParticlePrefab": "prefab:Piece"}]})",
       ""},
      {"death pieces of 512 boxes and one box more in the scene", 512,
       R"({"name": "Ball", "components": [{"type": "Player", "dieParticlePrefab": "prefab:Piece"}]},
          {"components": [{"type": "BoxCollider2D"}]})",
       "objects[0].components[0] (object \"Ball\", type Player): more than 4096 collision shapes "
       "in one scene: it instantiates template prefabs/Piece.json 8 times while it runs, 512 "
       "shapes each"},
      {"a goal's sparks", 4000,
       R"({"name": "Goal", "components": [{"type": "Goal", "m_Sparks": "prefab:Piece"}]},)" +
           BoxesObject("Floor", 100),
       "objects[0].components[0] (object \"Goal\", type Goal): more than 4096 collision shapes in "
       "one scene: it instantiates template prefabs/Piece.json once while it runs, 4000 shapes"},
      {"a background layer tiled by its copy", 0,
       R"({"name": "Camera", "components": [{"type": "Camera"},
           {"type": "GameCamera", "m_FrontLayer": "#Front"}], "children": [)" +
           BoxesObject("Front", 2100) + "]}",
       "objects[0].components[1] (object \"Camera\", type GameCamera): more than 4096 collision "
       "shapes in one scene: it instantiates a copy of object \"Front\" once while it runs, 2100 "
       "shapes"},
      {"a ball whose pieces are balls: counted once, loads", 0,
       R"({"name": "Ball", "components": [{"type": "Player", "dieParticlePrefab": "prefab:Ball"}]})",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("prefabs/Piece.json", BoxesObject("Piece", c.pieceBoxes));
    // This template names itself as its own piece. The count must not follow that circle: 8 pieces
    // of one collider each are far below the limit, so the scene is expected to load.
    dir.Write("prefabs/Ball.json",
              R"({"name": "Ball", "components": [{"type": "CircleCollider2D"},
                  {"type": "Player", "dieParticlePrefab": "prefab:Ball"}]})");
    dir.Write("s.json", SceneOf(c.objects));
    EngineConfig config;
    config.assetsDir = dir.path();
    // Registers the real types of the game, because the test depends on what Player, Goal and
    // GameCamera declare they will instantiate.
    config.registerTypes = RegisterGameTypes;
    Engine engine(config);
    engine.log().SetEcho(false, false);
    const bool loaded =
        engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single) != nullptr;
    // An empty error text stands for a scene that must load, so both outcomes are checked in one
    // comparison.
    EXPECT_EQ(loaded, std::string(c.error).empty());
    if (!loaded) {
      const std::string first = engine.log().Errors().front();
      // The expected text is joined to the file name, so it has to follow it directly and nothing
      // may stand between them.
      EXPECT_NE(first.find(std::string("s.json: ") + c.error), std::string::npos) << first;
    }
  }
}

// At run time as well: a template instantiated into a scene that its shapes would take past
// the limit is refused, with its file named; below the limit it is built.
TEST(HostileContent, AnInstanceThatWouldPassTheShapeLimitIsRefusedNamingItsTemplate) {
  TempDir dir;
  dir.Write("prefabs/Piece.json", BoxesObject("Piece", 200));
  // The floor is split into 60 children of 64 boxes and one of 60. With the 200 boxes of the piece
  // the scene would hold 4100 shapes, 4 too many.
  dir.Write("s.json", SceneOf(BoxesObject("Floor", 3900)));
  EngineConfig config;
  config.assetsDir = dir.path();
  Engine engine(config);
  engine.log().SetEcho(false, false);
  ASSERT_NE(engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single), nullptr);
  // The template itself loads without error; only placing it in this scene is refused. The pointer
  // is checked with an ASSERT because it is dereferenced below.
  const auto piece = engine.assets().GetPrefab("Piece");
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(engine.Instantiate(*piece, {}, 0.0f), nullptr);
  ASSERT_FALSE(engine.log().Errors().empty());
  // Reads the newest error, as the refusal comes after the scene has loaded. The text stops after
  // "it holds 3900" and leaves the rest of the message open.
  EXPECT_NE(engine.log().Errors().back().find(
                "LOAD: prefabs/Piece.json: not instantiated: its 200 collision shapes (with what "
                "it instantiates) would take scene \"s\" past 4096 (it holds 3900"),
            std::string::npos)
      << engine.log().Errors().back();
  // Room made, it fits.
  GameObject* floor = engine.scenes().GetActiveScene()->GetRootGameObjects().front();
  // The first child holds 64 boxes. Without them the scene has 3836, and 3836 + 200 = 4036 fits.
  engine.Destroy(floor->GetChild(0));
  // Runs a frame before the second attempt, so the test does not rely on Destroy giving up the
  // shapes at once.
  engine.Frame(1.0f / 60.0f);
  EXPECT_NE(engine.Instantiate(*piece, {}, 0.0f), nullptr);
}
