// Content files written to break the loader: numbers beyond what the parser or a field holds,
// nesting and sizes beyond the content limits. Each must give one error naming the file and
// the place, build nothing and leave the program running.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "platform/scene/limits.h"
#include "platform/scene/loader.h"
#include "support/temp_dir.h"

namespace {

class Gauge : public Component {
 public:
  float level = 0.0f;
  int notches = 0;
  Vector3 direction;
  std::vector<float> weights;

  static void DescribeFields(FieldTable<Gauge>& t) {
    t.Add("level", &Gauge::level)
        .Add("notches", &Gauge::notches)
        .Add("direction", &Gauge::direction)
        .Add("weights", &Gauge::weights);
  }
};

/// A resource type (assets/resources/NAME.json).
class Tuning : public Object {
 public:
  float gain = 1.0f;
  int steps = 0;
  static void DescribeFields(FieldTable<Tuning>& t) {
    t.Add("gain", &Tuning::gain).Add("steps", &Tuning::steps);
  }
};

enum class Kind { Scene, Template, Resource, Material, Sprite, Build };

/// The file each kind is read from.
std::string FileOf(Kind kind) {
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
  return "";
}

/// Reads the file of `kind` the way the game does; true when it loaded.
bool Load(Engine& engine, Kind kind) {
  Assets& assets = engine.assets();
  switch (kind) {
    case Kind::Scene:
    case Kind::Template:
      return engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single) != nullptr;
    case Kind::Resource:
      return assets.LoadResource("R") != nullptr;
    case Kind::Material:
      return assets.GetMaterial("M") != nullptr;
    case Kind::Sprite:
      return assets.GetSprite("S") != nullptr;
    case Kind::Build: {
      std::vector<std::string> scenes;
      return assets.LoadBuildFile(scenes);
    }
  }
  return false;
}

std::string Nested(size_t depth) {
  return R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "weights": )" +
         std::string(depth, '[') + std::string(depth, ']') + "}]}]}";
}

std::string Oversized() {
  std::string text = R"({"objects": [{"name": ")";
  text += std::string(kMaxContentFileBytes, 'x');
  return text + "\"}]}";
}

struct HostileCase {
  const char* name;
  Kind kind;
  std::string text;
  const char* expected;  // must appear in the error, as must "<file>: "
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileContent : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileContent, IsRefusedWithTheFileAndThePlace) {
  const HostileCase& c = GetParam();
  TempDir dir;
  dir.Write(FileOf(c.kind), c.text);
  if (c.kind == Kind::Template) dir.Write("s.json", R"({"objects": [{"prefab": "prefab:T"}]})");
  EngineConfig config;
  config.assetsDir = dir.path();
  config.registerTypes = [](ComponentRegistry& r) {
    r.Register<Gauge>("Gauge");
    r.Register<Tuning>("Tuning");
  };
  Engine engine(config);
  engine.log().SetEcho(false, false);
  EXPECT_FALSE(Load(engine, c.kind));
  ASSERT_FALSE(engine.log().Errors().empty());
  const std::string error = engine.log().Errors().front();
  EXPECT_NE(error.find(FileOf(c.kind) + ": "), std::string::npos) << error;
  EXPECT_NE(error.find(c.expected), std::string::npos) << error;
}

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
        HostileCase{"SceneTooLarge", Kind::Scene, Oversized(), "is larger than"},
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
                    "color[2]: out of range: 1e+300"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HostileContent, NumbersAtTheEdgesOfTheirTypesStillLoad) {
  TempDir dir;
  dir.Write("s.json", R"({"objects": [{"components": [{"type": "Gauge", "notches": -2147483648,
      "level": 3.4e38, "direction": [-3.4e38, 1e-400, 2147483647.0]}]},
      {"components": [{"type": "Gauge", "notches": 2147483647.0}]}]})");
  EngineConfig config;
  config.assetsDir = dir.path();
  config.registerTypes = [](ComponentRegistry& r) { r.Register<Gauge>("Gauge"); };
  Engine engine(config);
  Scene* scene = engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single);
  ASSERT_NE(scene, nullptr) << engine.log().Errors().front();
  const Gauge* low = scene->GetRootGameObjects()[0]->GetComponent<Gauge>();
  EXPECT_EQ(low->notches, -2147483647 - 1);
  EXPECT_FLOAT_EQ(low->level, 3.4e38f);
  EXPECT_EQ(low->direction, Vector3(-3.4e38f, 0.0f, 2147483647.0f)) << "1e-400 reads as 0";
  EXPECT_EQ(scene->GetRootGameObjects()[1]->GetComponent<Gauge>()->notches, 2147483647);
}

TEST(HostileContent, NestingUpToTheLimitParses) {
  std::string error;
  const auto nested = [](size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_NE(Assets::ParseJson(nested(kMaxJsonDepth), error), nullptr) << error;
  EXPECT_EQ(Assets::ParseJson(nested(kMaxJsonDepth + 1), error), nullptr);
  EXPECT_EQ(error, "line 1, column 129: arrays and objects nested more than 128 deep");
}

}  // namespace
