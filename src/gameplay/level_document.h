// The level editor's document: a level as the editor changes it (its walls of straight and arc
// pieces, the start wall, the goal, obstacles and the band), with every change a command that
// undo and redo step through. It reads and writes the level file the game loads (the same
// Wall and WallPart fields), so a level made here plays as any other; objects it does not edit
// are kept as they stand and written back.
//
// World units throughout, except a piece's length and radius, which are the wall's mesh units
// (as in the file: 100 to a world unit).
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "walls/wall_layout.h"

/// One wall as the editor holds it.
struct EditorWall {
  std::string name;
  Vector2 position;     // the wall's start, world
  int startDegree = 0;  // heading of its first piece, degrees counter-clockwise from up
  bool flipped = false;
  bool isLoop = false;
  bool isBouncing = false;
  float halfWidth = 10.0f;  // mesh units
  float revealDistance = 9.0f;
  std::vector<WallPartData> parts;
};

/// An obstacle: a box the ball must not touch (a "spike" is a small square on its corner).
struct EditorObstacle {
  std::string name;
  Vector2 position;
  Vector2 size{0.5f, 0.5f};  // world units (the object's scale over a unit box)
  int rotation = 45;         // degrees
};

/// Everything the editor edits.
struct LevelDocumentData {
  std::string name = "My level";
  /// The level's identity in the game's reports (Level m_Hash); a file keeps its own.
  std::string hash = "made-in-editor";
  float minY = -1.5f;  // the band the camera keeps to
  float maxY = 20.0f;
  std::vector<EditorWall> walls;
  int startWall = 0;  // index into walls; the ball starts on it
  Vector2 goal{0.0f, 16.0f};
  std::vector<EditorObstacle> obstacles;
  /// Root objects of the file the editor does not edit, written back as they stand.
  std::vector<nlohmann::ordered_json> kept;

  bool operator==(const LevelDocumentData&) const;
};

/// A point of a wall's centre line (world) and the heading there (degrees from up).
struct WallPoint {
  Vector2 position;
  float heading = 0.0f;
};

/// The world centre line of `wall`, a point every few degrees of its arcs, from its start to
/// its end (the same walk the game's layout makes).
std::vector<Vector2> WallCentreLine(const EditorWall& wall);
/// The world centre line of each piece, in piece order.
std::vector<std::vector<Vector2>> WallPieceLines(const EditorWall& wall);
/// The wall's end: where a piece added at its end begins.
WallPoint WallEnd(const EditorWall& wall);
/// The start of piece `index` (index == parts.size(): the end).
WallPoint PieceStart(const EditorWall& wall, size_t index);

/// How edits snap.
struct SnapSettings {
  bool grid = true;
  float gridStep = 0.25f;    // world units
  float endReach = 0.35f;    // a wall's start this near another wall's end (or start) joins it
  int angleStep = 15;        // rotations, degrees
  float lengthStep = 10.0f;  // straights, mesh units
  float radiusStep = 10.0f;  // arcs, mesh units
  int turnStep = 5;          // arcs, degrees
};

/// Value ranges the editor keeps to (the authored ranges of walls/wall_layout.h).
struct EditorLimits {
  static constexpr float kMinLength = 20.0f, kMaxLength = 512.0f;
  static constexpr float kMinRadius = 20.0f, kMaxRadius = 128.0f;
  static constexpr int kMaxTurn = 45;
  static constexpr size_t kMaxPieces = 64;
  static constexpr size_t kMaxWalls = 100;
  static constexpr size_t kMaxObstacles = 100;
  static constexpr float kMinBand = 6.0f, kMaxBand = 400.0f;
  static constexpr float kHalfWidth = 3.3333333f;  // |x| the band's walls and goal stay within
};

/// What is selected: a wall (and one of its pieces), the goal or an obstacle.
struct EditorSelection {
  enum class Kind { None, Wall, Goal, Obstacle } kind = Kind::None;
  int index = -1;  // the wall or the obstacle
  int piece = -1;  // the wall's piece, -1 for the wall as a whole
  bool operator==(const EditorSelection&) const = default;
};

class LevelDocument {
 public:
  LevelDocument();
  explicit LevelDocument(LevelDocumentData data);

  /// A small level to start from: a start wall, a wall to land on and the goal above it.
  static LevelDocumentData NewLevel(std::string name);

  /// The level in a level file's text; nothing with `error` naming the field when the text is
  /// not a level the editor can take (no Level object, a wall without pieces it can read...).
  static std::optional<LevelDocumentData> Parse(const std::string& fileText, std::string& error);
  /// The level file's JSON, in the shipped files' layout (canonical with CanonicalLevelText).
  std::string FileText() const;
  /// The canonical text of FileText (what links and My levels hold).
  std::string CanonicalText() const;

  const LevelDocumentData& data() const { return mData; }
  SnapSettings& snap() { return mSnap; }
  const SnapSettings& snap() const { return mSnap; }

  // ---- Commands: each is one step of undo (a drag's steps with the same gesture merge into
  // one). Values are clamped to the editor's ranges and snapped as `snap()` says. False (and
  // nothing changes) when the command does not apply.

  /// A straight wall of one piece starting at `at`; returns its index.
  int AddWall(Vector2 at, float length = 200.0f, int startDegree = 0);
  bool DeleteWall(int wall);
  /// Moves the wall so it starts at `to` (snapped to the grid, or onto another wall's end).
  bool MoveWall(int wall, Vector2 to);
  /// Turns the wall about its start to `degrees` (snapped to the angle step).
  bool RotateWall(int wall, int degrees);
  /// Adds a piece at the wall's end: a straight of `length`, or an arc of `radius` and `turn`.
  bool AddPiece(int wall, WallPartData piece);
  bool RemovePiece(int wall, int piece);
  bool SetPiece(int wall, int piece, WallPartData value);
  bool SetBouncing(int wall, bool on);
  bool SetLoop(int wall, bool on);
  bool SetFlipped(int wall, bool on);
  bool SetStartWall(int wall);
  bool MoveGoal(Vector2 to);
  int AddObstacle(Vector2 at, Vector2 size);
  bool MoveObstacle(int obstacle, Vector2 to);
  bool RotateObstacle(int obstacle, int degrees);
  bool DeleteObstacle(int obstacle);
  /// The band's top (its bottom stays); the goal and walls are not moved.
  bool SetBandTop(float maxY);
  bool SetName(std::string name);
  /// Replaces the whole level (an import, a level opened from My levels); undo brings the old
  /// one back.
  void Replace(LevelDocumentData data, std::string label = "Open level");

  /// Ends the current gesture: the next command starts a new undo step even if it is of the
  /// same kind on the same thing.
  void EndGesture() { mMergeOpen = false; }

  bool CanUndo() const { return !mUndo.empty(); }
  bool CanRedo() const { return !mRedo.empty(); }
  bool Undo();
  bool Redo();
  /// The label of the step Undo / Redo would take ("Move wall"), empty when none.
  std::string UndoLabel() const;
  std::string RedoLabel() const;
  /// Counts every change (commands, undo, redo), for views that redraw or re-prove on change.
  uint64_t version() const { return mVersion; }

  /// The snapped form of a point: onto the grid when snapping is on.
  Vector2 SnapPoint(Vector2 p) const;
  /// `p` moved onto the nearest end (or start) of a wall other than `except` within reach,
  /// else SnapPoint(p).
  Vector2 SnapToEnds(Vector2 p, int except) const;

  /// What lies under `p` within `reach` (world units): an obstacle, the goal, then the nearest
  /// wall piece.
  EditorSelection HitTest(Vector2 p, float reach) const;

 private:
  // Applies `change` to a copy of the data as one undo step called `label`; merges into the
  // previous step while the gesture of the same `mergeKey` is open.
  bool Edit(const std::string& label, const std::string& mergeKey,
            const std::function<bool(LevelDocumentData&)>& change);
  bool ValidWall(int wall) const {
    return wall >= 0 && wall < static_cast<int>(mData.walls.size());
  }
  std::string FreshName(const std::string& stem) const;

  struct Step {
    std::string label;
    LevelDocumentData before;
  };
  LevelDocumentData mData;
  SnapSettings mSnap;
  std::vector<Step> mUndo;
  std::vector<Step> mRedo;
  std::string mMergeKey;
  bool mMergeOpen = false;
  uint64_t mVersion = 0;
};
