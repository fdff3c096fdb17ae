/*
 * Holds the editor's level document to three things: the game's own layout, its own file text and
 * its undo history. Text the document writes, or a shipped level, is loaded by a real engine, and
 * the wall ends found there are compared with those computed from the document's data; the same
 * text is parsed back and compared as a whole. The command tests start from a default document
 * with two walls, index 0 being the start wall, and many expected values rest on that default.
 */
#include "gameplay/level_document.h"

#include <gtest/gtest.h>

#include "app/game_types.h"
#include "gameplay/level.h"
#include "gameplay/level_check.h"
#include "platform/core/files.h"
#include "platform/engine.h"
#include "platform/scene/assets.h"
#include "walls/wall.h"

namespace {

const std::filesystem::path kLevels = std::filesystem::path(INNERLINE_ASSETS_DIR) / "levels";

// A level with one of everything the editor makes: arcs both ways, a flipped and turned wall,
// a loop, a bouncing wall and two obstacles.
LevelDocument EveryKindOfWall() {
  LevelDocument doc;
  const int arc = doc.AddWall({1.0f, 5.0f}, 150.0f, 30);
  // A piece reads {arc or straight, degrees, length, radius}. The third one added here is straight
  // yet carries 45 degrees and a radius, so the round trip also covers values that belong to the
  // other kind.
  doc.AddPiece(arc, {true, 40, 0.0f, 80.0f});
  doc.AddPiece(arc, {true, -25, 0.0f, 60.0f});
  doc.AddPiece(arc, {false, 45, 120.0f, 64.0f});
  const int left = doc.AddWall({-2.0f, 8.0f}, 100.0f, 300);
  doc.AddPiece(left, {true, 45, 0.0f, 50.0f});
  const int loop = doc.AddWall({0.5f, 11.0f}, 20.0f, 0);
  // Eight arcs of -45 degrees add up to -360, a full turn. The piece AddWall made goes only after
  // they are in, because a wall's last piece cannot be removed; without it the arcs alone close
  // the loop.
  for (int i = 0; i < 8; ++i) doc.AddPiece(loop, {true, -45, 0.0f, 100.0f});
  doc.RemovePiece(loop, 0);
  doc.SetLoop(loop, true);
  doc.SetBouncing(left, true);
  doc.AddObstacle({0.0f, 6.0f}, {0.5f, 0.5f});
  const int bar = doc.AddObstacle({1.0f, 13.0f}, {1.6f, 0.25f});
  doc.RotateObstacle(bar, 0);
  doc.SetBandTop(18.0f);
  doc.MoveGoal({-0.5f, 15.0f});
  return doc;
}

// The walls of a level text as the game lays them out: each wall's name and its world end.
struct LaidOut {
  std::string name;
  // The wall's own world position; its end is computed separately from the end transform.
  Vector2 start;
  Vector2 end;
};

// Loads the text in an engine of its own and measures every wall found under the scene's roots.
// When the load fails, the list is empty and the logged errors are appended to `problem`, one to a
// line; on success `problem` is left as it was, so callers pass an empty string and can tell a
// failure from a level without walls.
std::vector<LaidOut> LayOutInGame(const std::string& fileText, std::string& problem) {
  Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
  engine.log().SetEcho(false, false);
  // The text is registered under a name the loader then opens, so no file has to be written to
  // disk.
  engine.assets().SetMemoryFile("edited.json", fileText);
  std::vector<LaidOut> out;
  Scene* scene = engine.scenes().LoadSceneFileImmediate("edited.json", LoadSceneMode::Single);
  if (!scene) {
    for (const std::string& line : engine.log().Errors()) problem += line + "\n";
    return out;
  }
  for (GameObject* root : scene->GetRootGameObjects()) {
    std::vector<Wall*> inRoot;
    root->GetComponentsInChildren<Wall>(inRoot, true);
    for (Wall* wall : inRoot) {
      // No frame is run after the load, so the wall is brought up to date by hand before its end
      // transform is read.
      wall->ForceUpdate();
      // The end transform is relative to the wall. Putting the wall's world matrix in front of it
      // and sending the origin through gives the end point in world space.
      const Matrix4x4 end = wall->transform().localToWorldMatrix() * wall->endTransform();
      const Vector3 e = end.MultiplyPoint(Vector3{0.0f, 0.0f, 0.0f});
      const Vector3 s = wall->transform().position();
      out.push_back({wall->gameObject()->name(), {s.x, s.y}, {e.x, e.y}});
    }
  }
  return out;
}

// The two points come from separate calculations in floats, so they are compared within 0.002 on
// each axis and not for equality.
void ExpectNear(Vector2 a, Vector2 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 2e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 2e-3f) << what;
}

TEST(LevelDocument, WritesALevelTheGameLoadsWithTheWallsWhereTheEditorDrawsThem) {
  const LevelDocument doc = EveryKindOfWall();
  const std::string text = doc.FileText();

  {
    // The block ends this engine before LayOutInGame creates another.
    Engine engine(EngineConfig{INNERLINE_ASSETS_DIR, {}, RegisterGameTypes});
    engine.log().SetEcho(false, false);
    EXPECT_EQ(LoaderLevelCheck(engine)(doc.CanonicalText()), "");
  }

  std::string problem;
  const std::vector<LaidOut> walls = LayOutInGame(text, problem);
  ASSERT_EQ(problem, "");
  // The loop below indexes both lists by the same number, so the counts must match first; the
  // walls are also expected in the same order.
  ASSERT_EQ(walls.size(), doc.data().walls.size());
  for (size_t i = 0; i < walls.size(); ++i) {
    const EditorWall& w = doc.data().walls[i];
    EXPECT_EQ(walls[i].name, w.name);
    ExpectNear(walls[i].start, w.position, w.name + " start");
    ExpectNear(walls[i].end, WallEnd(w).position, w.name + " end");
    // The line the editor draws and the end it computes must agree too, or a wall would look right
    // in one place and join wrongly in another.
    ExpectNear(WallCentreLine(w).back(), WallEnd(w).position, w.name + " centre line");
  }
}

TEST(LevelDocument, ReadsWhatItWritesAndTheShippedLevelsWithTheirGeometry) {
  // Its own file gives the same document back.
  const LevelDocument doc = EveryKindOfWall();
  std::string error;
  // Parse gives plain data, not a document, so it is compared with doc.data(), field by field
  // through operator==.
  const std::optional<LevelDocumentData> again = LevelDocument::Parse(doc.FileText(), error);
  ASSERT_TRUE(again) << error;
  EXPECT_TRUE(*again == doc.data());

  // Shipped levels (straights, a loop, arcs turned by startDegree, obstacles): the walls read
  // sit where the game lays them out, and writing them loses none.
  for (const char* file : {"level01.json", "level07.json", "level09.json", "level24.json"}) {
    // A missing file becomes empty text and fails at the Parse assertion below, with the file's
    // name.
    const std::string text = ReadWholeFile(kLevels / file).value_or("");
    const std::optional<LevelDocumentData> read = LevelDocument::Parse(text, error);
    ASSERT_TRUE(read) << file << ": " << error;
    std::string problem;
    const std::vector<LaidOut> walls = LayOutInGame(text, problem);
    ASSERT_EQ(walls.size(), read->walls.size()) << file << problem;
    for (size_t i = 0; i < walls.size(); ++i)
      ExpectNear(walls[i].end, WallEnd(read->walls[i]).position,
                 std::string(file) + " " + read->walls[i].name);
    // Parsed data is wrapped in a document again to be written, which closes the circle from
    // shipped text to data, to text and back to data.
    const LevelDocument written(*read);
    const std::optional<LevelDocumentData> back = LevelDocument::Parse(written.FileText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(*back == *read) << file;
    EXPECT_EQ(back->obstacles.size(), read->obstacles.size()) << file;
    EXPECT_EQ(read->walls[static_cast<size_t>(read->startWall)].name, "Start") << file;
    EXPECT_NE(read->hash, LevelDocumentData().hash) << file;  // the level keeps its identity
  }
}

TEST(LevelDocument, RefusesWhatIsNotALevelNamingWhy) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case kCases[] = {
      {"{\"name\": ", "line 1, column 10"},
      {"{\"name\": \"x\"}", "objects: missing"},
      {"{\"name\": \"x\", \"objects\": [{\"name\": \"Walls\"}]}",
       "no object has a Level component"},
      {"{\"objects\": [{\"components\": [{\"type\": \"Level\"}]}]}", "the level has no walls"},
      {"{\"objects\": [{\"components\": [{\"type\": \"Level\"}]}, {\"name\": \"W\", "
       "\"components\": [{\"type\": \"Wall\"}], \"children\": [{\"components\": [{\"type\": "
       "\"WallPart\", \"length\": \"long\"}]}]}]}",
       "objects[1] (wall \"W\"): a WallPart field of the wrong kind"},
  };
  for (const Case& c : kCases) {
    std::string error;
    EXPECT_FALSE(LevelDocument::Parse(c.text, error)) << c.text;
    // Only a part of the message has to match, so wording around it may change while the place and
    // the reason stay.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(LevelDocument, EveryCommandUndoesToTheLevelBeforeItAndRedoesToTheOneAfter) {
  using Command = std::function<bool(LevelDocument&)>;
  struct Case {
    const char* label;
    Command command;
  };
  const std::vector<Case> kCases = {
      {"Add wall",
       [](LevelDocument& d) {
         // AddWall and AddObstacle return an index, not a bool; zero or more counts as done.
         return d.AddWall({0.0f, 4.0f}) >= 0;
       }},
      {"Delete wall", [](LevelDocument& d) { return d.DeleteWall(1); }},
      {"Move wall",
       [](LevelDocument& d) {
         return d.MoveWall(1, {-1.0f, 5.0f});
       }},
      {"Rotate wall", [](LevelDocument& d) { return d.RotateWall(1, 90); }},
      {"Add arc",
       [](LevelDocument& d) {
         return d.AddPiece(0, {true, 30, 0.0f, 60.0f});
       }},
      {"Add straight",
       [](LevelDocument& d) {
         return d.AddPiece(0, {false, 0, 100.0f, 0.0f});
       }},
      {"Change piece",
       [](LevelDocument& d) {
         return d.SetPiece(0, 0, {false, 0, 250.0f, 0.0f});
       }},
      {"Make bouncing", [](LevelDocument& d) { return d.SetBouncing(1, true); }},
      {"Make loop", [](LevelDocument& d) { return d.SetLoop(1, true); }},
      {"Flip wall", [](LevelDocument& d) { return d.SetFlipped(0, true); }},
      {"Set start wall", [](LevelDocument& d) { return d.SetStartWall(1); }},
      {"Move goal",
       [](LevelDocument& d) {
         return d.MoveGoal({1.0f, 10.0f});
       }},
      {"Add obstacle",
       [](LevelDocument& d) {
         return d.AddObstacle({0.0f, 6.0f}, {0.5f, 0.5f}) >= 0;
       }},
      {"Change band height", [](LevelDocument& d) { return d.SetBandTop(30.0f); }},
      {"Rename level", [](LevelDocument& d) { return d.SetName("Zigzag"); }},
  };
  for (const Case& c : kCases) {
    LevelDocument doc;
    // Both states are copies, since the document goes on changing while they serve as the
    // reference for Undo and Redo.
    const LevelDocumentData before = doc.data();
    ASSERT_TRUE(c.command(doc)) << c.label;
    const LevelDocumentData after = doc.data();
    // Without a real change, the undo comparison below would pass even if Undo did nothing.
    EXPECT_FALSE(after == before) << c.label;
    EXPECT_EQ(doc.UndoLabel(), c.label);
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.data() == before) << c.label;
    EXPECT_EQ(doc.RedoLabel(), c.label);
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(doc.data() == after) << c.label;
    EXPECT_FALSE(doc.CanRedo());
  }
}

TEST(LevelDocument, ADragIsOneUndoStepAndANewCommandDropsTheRedo) {
  LevelDocument doc;
  const LevelDocumentData start = doc.data();
  // Nine moves, from -1 to 1 in steps of 0.25, merge into one undo step. EndGesture closes it;
  // without that call the next move of the same wall could join the same step.
  for (float x = -1.0f; x <= 1.0f; x += 0.25f) doc.MoveWall(1, {x, 5.0f});
  doc.EndGesture();
  const LevelDocumentData dragged = doc.data();
  doc.MoveWall(1, {0.0f, 7.0f});  // a second drag of the same wall
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.data() == dragged);
  // Two undos reach the start and leave nothing to undo, which shows that the nine moves took a
  // single step.
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.data() == start);
  EXPECT_FALSE(doc.CanUndo());
  // Only the first drag is redone, so the second is still waiting when MoveGoal arrives and has to
  // discard it.
  ASSERT_TRUE(doc.Redo());
  doc.MoveGoal({2.0f, 2.0f});
  EXPECT_FALSE(doc.CanRedo());
  // A command that changes nothing is no step.
  const uint64_t version = doc.version();
  EXPECT_FALSE(doc.MoveGoal({2.0f, 2.0f}));
  EXPECT_EQ(doc.version(), version);
  // The only wall left cannot go; the last piece of a wall neither.
  LevelDocument one;
  ASSERT_TRUE(one.DeleteWall(1));
  EXPECT_FALSE(one.DeleteWall(0));
  EXPECT_FALSE(one.RemovePiece(0, 0));
}

TEST(LevelDocument, SnapsToTheGridToOtherWallsEndsAndKeepsValuesInRange) {
  LevelDocument doc;
  // The start wall (index 0) runs from (1.5, 0) up 4 units.
  const Vector2 startEnd = WallEnd(doc.data().walls[0]).position;
  ExpectNear(startEnd, {1.5f, 4.0f}, "start wall's end");

  struct Case {
    Vector2 to;
    Vector2 expected;
  };
  // The cases move the same wall one after another. For the first, 0.61 / 0.25 = 2.44 rounds to 2,
  // giving 0.5, and 2.38 / 0.25 = 9.52 rounds to 10, giving 2.5. In the second the grid alone
  // would give (1.75, 4.25), so a nearby wall end takes precedence over it.
  const Case kCases[] = {
      {{0.61f, 2.38f}, {0.5f, 2.5f}},  // the grid (0.25)
      {{1.7f, 4.2f}, {1.5f, 4.0f}},    // within reach of the start wall's end
      {{1.4f, 0.1f}, {1.5f, 0.0f}},    // ... or of its start
      {{9.0f, 3.0f}, {3.25f, 3.0f}},   // kept inside the band's width, then on the grid
  };
  for (const Case& c : kCases) {
    doc.MoveWall(1, c.to);
    ExpectNear(doc.data().walls[1].position, c.expected, "move");
  }
  doc.snap().grid = false;
  doc.MoveWall(1, {0.61f, 2.38f});
  ExpectNear(doc.data().walls[1].position, {0.61f, 2.38f}, "no snapping");
  doc.snap().grid = true;

  doc.RotateWall(1, 97);
  EXPECT_EQ(doc.data().walls[1].startDegree, 90);
  // The angle is absolute, not added to the current one: -30 after 90 is stored as -30 + 360 =
  // 330, not as 60.
  doc.RotateWall(1, -30);
  EXPECT_EQ(doc.data().walls[1].startDegree, 330);
  // Values beyond a limit are pulled to that limit and stored, not refused. The second call turns
  // the same piece into an arc, with too wide a turn and too small a radius at once.
  doc.SetPiece(1, 0, {false, 0, 9999.0f, 0.0f});
  EXPECT_EQ(doc.data().walls[1].parts[0].length, EditorLimits::kMaxLength);
  doc.SetPiece(1, 0, {true, 170, 0.0f, 1.0f});
  EXPECT_EQ(doc.data().walls[1].parts[0].degrees, EditorLimits::kMaxTurn);
  EXPECT_EQ(doc.data().walls[1].parts[0].radius, EditorLimits::kMinRadius);
  doc.SetBandTop(1.0f);
  EXPECT_EQ(doc.data().maxY, doc.data().minY + EditorLimits::kMinBand);
}

TEST(LevelDocument, FindsWhatLiesUnderAPoint) {
  LevelDocument doc;
  doc.AddObstacle({-1.0f, 6.0f}, {0.5f, 0.5f});
  const int arc = 1;
  doc.AddPiece(arc, {true, 45, 0.0f, 100.0f});
  // The lines hold the wall's first straight and then the new arc. A point taken from the arc's
  // own line serves as a target below, so the test need not work out the curve.
  const std::vector<std::vector<Vector2>> pieces = WallPieceLines(doc.data().walls[1]);
  ASSERT_EQ(pieces.size(), 2u);
  struct Case {
    Vector2 at;
    EditorSelection expected;
  };
  // A selection is a kind, an index and a piece, with -1 where one does not apply. The first point
  // lies 0.05 beside the start wall at x = 1.5, within the reach of 0.2; the last is near nothing
  // and gives the default selection.
  const Case kCases[] = {
      {{1.55f, 2.0f}, {EditorSelection::Kind::Wall, 0, 0}},
      {pieces[1][3], {EditorSelection::Kind::Wall, 1, 1}},
      {doc.data().goal, {EditorSelection::Kind::Goal, -1, -1}},
      {{-1.1f, 6.1f}, {EditorSelection::Kind::Obstacle, 0, -1}},
      {{-3.0f, 0.0f}, {}},
  };
  for (const Case& c : kCases) EXPECT_TRUE(doc.HitTest(c.at, 0.2f) == c.expected) << c.at.x;
}

}  // namespace
