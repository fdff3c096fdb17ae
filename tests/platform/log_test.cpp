// The log's record of load failures and the origin it gives run-time content messages.
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/scene/assets.h"
#include "platform/scene/scene.h"
#include "support/temp_dir.h"

// The log counts load errors of every kind while the scene manager counts failed scene loads
// alone, so the two totals part ways. After a broken scene and a bad index both read 2; after a
// broken prefab the log reads 3 and the scenes still 2.
TEST(Log, CountsLoadErrorsAndTheSceneLoadsThatFailed) {
  TempDir dir;
  dir.Write("build.json", R"({"scenes": ["a.json", "broken.json"]})");
  dir.Write("a.json", R"({"name": "a", "objects": []})");
  dir.Write("broken.json", R"({"name": "b", "objects": [{"name": "X", "components": 3}]})");
  dir.Write("prefabs/Bad.json", "{");
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  // An ordinary error goes into the same log but must leave the load count at 0.
  engine.log().Error("PHYSICS: not a load error");
  ASSERT_NE(engine.scenes().LoadSceneImmediate(0, LoadSceneMode::Single), nullptr);
  EXPECT_EQ(engine.log().loadErrors(), 0);

  // A scene that cannot be built and an index past the build: both told to their caller.
  EXPECT_EQ(engine.scenes().LoadSceneImmediate(1, LoadSceneMode::Single), nullptr);
  // Index 7 lies past the two scenes of the build. The operation handed back is already done, so a
  // caller that waits on it is not left hanging.
  EXPECT_TRUE(engine.scenes().LoadSceneAsync(7, LoadSceneMode::Additive)->isDone());
  EXPECT_EQ(engine.log().loadErrors(), 2);
  EXPECT_EQ(engine.scenes().failedLoads(), 2);

  // A broken template is nobody's scene load, and asked for again it is not read again.
  EXPECT_EQ(engine.assets().GetPrefab("Bad"), nullptr);
  EXPECT_EQ(engine.assets().GetPrefab("Bad"), nullptr);
  EXPECT_EQ(engine.log().loadErrors(), 3);
  EXPECT_EQ(engine.scenes().failedLoads(), 2);
}

TEST(Log, ContentOriginNamesTheSceneFileAndTheObject) {
  TempDir dir;
  dir.Write("prefabs/Ball.json", R"({"name": "Ball", "children": [{"name": "Glow"}]})");
  dir.Write("levels/one.json",
            R"({"name": "one", "objects": [{"name": "Walls", "children": [{"name": "Start"}]},
                {"name": "Placed", "prefab": "prefab:Ball"}]})");
  Engine engine{EngineConfig{dir.path(), {}, {}}};
  Scene* scene = engine.scenes().LoadSceneFileImmediate("levels/one.json", LoadSceneMode::Single);
  ASSERT_NE(scene, nullptr);
  // Roots come in file order, so index 0 is Walls and its only child is Start.
  GameObject* walls = scene->GetRootGameObjects()[0];
  GameObject* ball = engine.Instantiate(*engine.assets().GetPrefab("Ball"), {}, 0.0f);
  ASSERT_NE(ball, nullptr);
  GameObject* loose = engine.CreateObject("Loose");
  // Once kept across loads, the object belongs to the persistent scene, which has no file, so its
  // origin holds the object's name alone.
  engine.DontDestroyOnLoad(loose);

  const std::pair<std::string, std::string> cases[] = {
      {ContentOrigin(scene), " (scene levels/one.json)"},
      {ContentOrigin(engine.scenes().persistentScene()), ""},
      {ContentOrigin(*walls->GetChild(0)), " (scene levels/one.json, object \"Walls/Start\")"},
      {ContentOrigin(*ball->GetChild(0)),
       " (scene levels/one.json, object \"Ball/Glow\" from prefabs/Ball.json)"},
      {ContentOrigin(*loose), " (object \"Loose\")"},
  };
  for (const auto& [origin, expected] : cases) EXPECT_EQ(origin, expected);
}
