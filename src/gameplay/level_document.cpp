/*
 * Holds an editable level and turns it into and out of level file text. Parse sorts the file's
 * objects into walls, obstacles, a goal and a kept list for the rest, and FileText writes them all
 * back. In between, the editing methods check their indices, snap or clamp where needed, and hand
 * a small lambda to Edit, which looks after undo steps, merging and the version count. A wall is a
 * chain of straights and arcs in mesh units, and the geometry functions walk that chain to get
 * world points for snapping and hit tests.
 */
#include "gameplay/level_document.h"

#include <algorithm>
#include <cmath>

#include "session/level_link.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxUndoSteps = 200;
constexpr float kMeshToWorld = 0.01f;  // Wall::meshScale

// Degrees count counter-clockwise from +y: 0 gives (0, 1) and 90 gives (-1, 0). Cursor headings
// and startDegree share this convention, so they can be added together.
Vector2 Direction(float degrees) {
  const float a = degrees * kDeg2Rad;
  return {-std::sin(a), std::cos(a)};
}

Vector2 Rotate(Vector2 v, float degrees) {
  const float a = degrees * kDeg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// A value as the file writes it: whole thousandths, so a dragged 2.3000001 is written 2.3.
double Tidy(float v) {
  const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
  // Rounding -0.0002 gives -0.0; the comparison holds for both zeros, so the result is the
  // positive one.
  return r == 0.0 ? 0.0 : r;
}

Json TidyNumber(float v) {
  const double t = Tidy(v);
  if (t == std::floor(t) && std::fabs(t) < 1e9) return Json(static_cast<int64_t>(t));
  return Json(t);
}

// The wall-local walk of the game's layout, mesh units: the start heads along +y, a left turn
// (positive degrees) bends about a centre on the inner side (-x).
struct Cursor {
  Vector2 p;
  float heading = 0.0f;  // degrees counter-clockwise from +y
};

// Moves the cursor past one piece and, when line is given, appends the points reached, without the
// starting one. From the origin at heading 0, an arc of radius 64 and 90 degrees has its centre at
// (-64, 0) and ends at (-64, 64) with heading 90; at -90 degrees the centre is (64, 0) and the end
// (64, 64).
void Advance(Cursor& c, const WallPartData& part, std::vector<Vector2>* line) {
  if (!part.curve) {
    c.p += Direction(c.heading) * part.length;
    if (line) line->push_back(c.p);
    return;
  }
  const float r = part.radius;
  const float d = static_cast<float>(std::clamp(part.degrees, -360, 360));
  const Vector2 centre = c.p + Direction(c.heading + (d >= 0.0f ? 90.0f : -90.0f)) * r;
  // One chord covers at most 7.5 degrees, so 45 degrees takes 6 steps. The minimum of one makes an
  // arc of 0 degrees still add a point to line.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(d) / 7.5f)));
  const Vector2 from = c.p - centre;
  for (int i = 1; i <= steps; ++i) {
    const Vector2 q = centre + Rotate(from, d * static_cast<float>(i) / static_cast<float>(steps));
    if (line) line->push_back(q);
    if (i == steps) c.p = q;
  }
  c.heading += d;
}

// Mirroring happens in the wall's own frame, before the turn, so flipping does not change which
// way startDegree turns. A straight of 400 with startDegree 0 at (1.5, 0) ends at (1.5, 4).
Vector2 ToWorld(const EditorWall& w, Vector2 local) {
  Vector2 v = local * kMeshToWorld;
  if (w.flipped) v.x = -v.x;
  return w.position + Rotate(v, static_cast<float>(w.startDegree));
}

// Mirroring x swaps left and right bends, so the heading changes sign before startDegree is added,
// in step with ToWorld. A local 90 with startDegree 30 gives 120, or -60 when flipped.
float HeadingToWorld(const EditorWall& w, float heading) {
  return (w.flipped ? -heading : heading) + static_cast<float>(w.startDegree);
}

// Projects p onto the line through a and b, then clamps to the segment, so a point beyond an end
// is measured to that end. When a equals b, t stays 0 and nothing is divided by zero.
float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 ab = b - a;
  const float len2 = ab.SqrMagnitude();
  float t = len2 > 0.0f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return (a + ab * t - p).Magnitude();
}

int NormalDegrees(int d) {
  // The % operator keeps the sign of its left side, so -90 needs the extra turn to become 270. The
  // result lies in 0 to 359.
  d %= 360;
  return d < 0 ? d + 360 : d;
}

// The fields the piece's kind does not use at their defaults, as a file without them reads.
WallPartData NormalPiece(WallPartData p) {
  // Equality compares every field of a piece, while FileText leaves out the unused ones. A
  // leftover radius on a straight would make a level differ from its own saved and reread form.
  const WallPartData defaults;
  if (p.curve) {
    p.length = defaults.length;
  } else {
    p.degrees = defaults.degrees;
    p.radius = defaults.radius;
  }
  return p;
}

WallPartData ClampPiece(WallPartData p, const SnapSettings& snap) {
  // Snapping comes before clamping, so a limit wins even when it is no multiple of the step. With
  // the grid off or a step of 0 the value is only clamped.
  auto step = [&](float v, float s) { return snap.grid && s > 0.0f ? std::round(v / s) * s : v; };
  if (p.curve) {
    int turn = p.degrees;
    if (snap.grid && snap.turnStep > 0)
      turn =
          static_cast<int>(std::lround(static_cast<float>(turn) / snap.turnStep)) * snap.turnStep;
    turn = std::clamp(turn, -EditorLimits::kMaxTurn, EditorLimits::kMaxTurn);
    // A turn that comes out as zero is replaced by one step in the direction asked for. With a
    // turnStep of 15, a request for 5 becomes 15 and -5 becomes -15; a plain 0 turns left.
    if (turn == 0) turn = p.degrees < 0 ? -snap.turnStep : std::max(snap.turnStep, 1);
    p.degrees = turn;
    p.radius = std::clamp(step(p.radius, snap.radiusStep), EditorLimits::kMinRadius,
                          EditorLimits::kMaxRadius);
  } else {
    p.length = std::clamp(step(p.length, snap.lengthStep), EditorLimits::kMinLength,
                          EditorLimits::kMaxLength);
  }
  return NormalPiece(p);
}

Json Vec3(Vector2 v) {
  return Json::array({TidyNumber(v.x), TidyNumber(v.y), 0});
}

// ---- Reading ---------------------------------------------------------------------------------

const Json* ComponentOf(const Json& object, const char* type) {
  // The result points into object, so it is good only while that Json stays alive and unchanged.
  // The first component of the type wins.
  const auto it = object.find("components");
  if (it == object.end() || !it->is_array()) return nullptr;
  for (const Json& c : *it)
    if (c.is_object() && c.value("type", std::string()) == type) return &c;
  return nullptr;
}

bool ReadVector(const Json& object, const char* key, Vector2& out) {
  const auto it = object.find(key);
  // A missing key counts as success and leaves out at the caller's default; only a present value
  // of the wrong kind fails. ReadField keeps the same rule.
  if (it == object.end()) return true;
  if (!it->is_array() || it->size() < 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return false;
  out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  return true;
}

template <class T>
bool ReadField(const Json& c, const char* key, T& out) {
  const auto it = c.find(key);
  if (it == c.end()) return true;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return false;
  } else {
    if (!it->is_number()) return false;
  }
  out = it->get<T>();
  return true;
}

bool ReadWall(const Json& object, EditorWall& wall, std::vector<std::string>& ids,
              std::string& error, const std::string& where) {
  // The caller must already know that object has a Wall component, since the pointer is
  // dereferenced at once.
  const Json& c = *ComponentOf(object, "Wall");
  wall.name = object.value("name", std::string("Wall"));
  // Pushed once per wall, as an empty string when the file gives no id, so that ids[i] belongs to
  // walls[i] when Parse looks up the start wall.
  ids.push_back(object.value("id", std::string()));
  if (!ReadVector(object, "position", wall.position)) {
    error = where + ".position: not a vector";
    return false;
  }
  float startDegree = 0.0f;
  if (!ReadField(c, "flipped", wall.flipped) || !ReadField(c, "isLoop", wall.isLoop) ||
      !ReadField(c, "isBouncing", wall.isBouncing) || !ReadField(c, "halfWidth", wall.halfWidth) ||
      !ReadField(c, "revealDistance", wall.revealDistance) ||
      !ReadField(c, "startDegree", startDegree)) {
    error = where + " (wall \"" + wall.name + "\"): a Wall field of the wrong kind";
    return false;
  }
  // The file may hold a fraction, but the document keeps whole degrees: 44.6 becomes 45.
  wall.startDegree = static_cast<int>(std::lround(startDegree));
  const auto children = object.find("children");
  if (children != object.end() && children->is_array()) {
    for (const Json& child : *children) {
      const Json* part = ComponentOf(child, "WallPart");
      if (!part) continue;
      WallPartData p;
      float degrees = static_cast<float>(p.degrees);
      if (!ReadField(*part, "curve", p.curve) || !ReadField(*part, "length", p.length) ||
          !ReadField(*part, "radius", p.radius) || !ReadField(*part, "degrees", degrees)) {
        error = where + " (wall \"" + wall.name + "\"): a WallPart field of the wrong kind";
        return false;
      }
      p.degrees = static_cast<int>(std::lround(degrees));
      wall.parts.push_back(NormalPiece(p));
    }
  }
  // The game gives a wall without pieces one default piece.
  if (wall.parts.empty()) wall.parts.push_back(WallPartData{});
  return true;
}

}  // namespace

// Edit uses this to drop changes that alter nothing, so an edit to a field that is not compared
// here would be lost unless something else changed with it. Floats are compared exactly.
bool LevelDocumentData::operator==(const LevelDocumentData& o) const {
  auto wallEq = [](const EditorWall& a, const EditorWall& b) {
    if (a.name != b.name || !(a.position == b.position) || a.startDegree != b.startDegree ||
        a.flipped != b.flipped || a.isLoop != b.isLoop || a.isBouncing != b.isBouncing ||
        a.halfWidth != b.halfWidth || a.revealDistance != b.revealDistance ||
        a.parts.size() != b.parts.size())
      return false;
    for (size_t i = 0; i < a.parts.size(); ++i) {
      const WallPartData &p = a.parts[i], &q = b.parts[i];
      if (p.curve != q.curve || p.degrees != q.degrees || p.length != q.length ||
          p.radius != q.radius)
        return false;
    }
    return true;
  };
  if (name != o.name || hash != o.hash || minY != o.minY || maxY != o.maxY || walls.size() != o.walls.size() ||
      startWall != o.startWall || !(goal == o.goal) || obstacles.size() != o.obstacles.size() ||
      kept != o.kept)
    return false;
  for (size_t i = 0; i < walls.size(); ++i)
    if (!wallEq(walls[i], o.walls[i])) return false;
  for (size_t i = 0; i < obstacles.size(); ++i) {
    const EditorObstacle &a = obstacles[i], &b = o.obstacles[i];
    if (a.name != b.name || !(a.position == b.position) || !(a.size == b.size) ||
        a.rotation != b.rotation)
      return false;
  }
  return true;
}

// ---- Geometry --------------------------------------------------------------------------------

std::vector<std::vector<Vector2>> WallPieceLines(const EditorWall& wall) {
  std::vector<std::vector<Vector2>> pieces;
  Cursor c;
  for (const WallPartData& part : wall.parts) {
    // Each piece starts with the point where the previous one ended, so every list has at least
    // two points and HitTest can measure a piece by its own segments.
    std::vector<Vector2> local{c.p};
    Advance(c, part, &local);
    std::vector<Vector2>& world = pieces.emplace_back();
    for (Vector2 p : local) world.push_back(ToWorld(wall, p));
  }
  return pieces;
}

std::vector<Vector2> WallCentreLine(const EditorWall& wall) {
  // The origin goes in once and each piece adds only its new points, so joints are not doubled as
  // they are in WallPieceLines.
  std::vector<Vector2> local{{0.0f, 0.0f}};
  Cursor c;
  for (const WallPartData& part : wall.parts) Advance(c, part, &local);
  std::vector<Vector2> world;
  world.reserve(local.size());
  for (Vector2 p : local) world.push_back(ToWorld(wall, p));
  return world;
}

WallPoint PieceStart(const EditorWall& wall, size_t index) {
  Cursor c;
  // An index past the last piece stops at the end of the wall, which is how WallEnd gets its
  // answer.
  for (size_t i = 0; i < index && i < wall.parts.size(); ++i) Advance(c, wall.parts[i], nullptr);
  return {ToWorld(wall, c.p), HeadingToWorld(wall, c.heading)};
}

WallPoint WallEnd(const EditorWall& wall) {
  return PieceStart(wall, wall.parts.size());
}

// ---- The document ----------------------------------------------------------------------------

LevelDocument::LevelDocument() : mData(NewLevel("My level")) {}

LevelDocument::LevelDocument(LevelDocumentData data) : mData(std::move(data)) {}

LevelDocumentData LevelDocument::NewLevel(std::string name) {
  LevelDocumentData d;
  d.name = std::move(name);
  d.minY = -1.5f;
  d.maxY = 12.0f;
  // Both walls are upright and 400 mesh units long, which is 4 world units. The right one spans y
  // 0 to 4 and the left one 3.5 to 7.5, so their heights overlap by 0.5.
  EditorWall start;
  start.name = "Start";
  start.position = {1.5f, 0.0f};
  start.parts.push_back({false, 45, 400.0f, 64.0f});
  EditorWall left;
  left.name = "Wall 1";
  left.position = {-1.5f, 3.5f};
  left.flipped = true;
  left.parts.push_back({false, 45, 400.0f, 64.0f});
  d.walls = {start, left};
  d.startWall = 0;
  d.goal = {0.5f, 9.0f};
  return d;
}

// Counts up from 1 until neither a wall nor an obstacle has the name, so gaps are reused: with
// "Wall 1" and "Wall 3" present the answer is "Wall 2". Wall names double as ids in the file,
// which is why a new one must not repeat.
std::string LevelDocument::FreshName(const std::string& stem) const {
  for (int n = 1;; ++n) {
    const std::string name = stem + " " + std::to_string(n);
    bool taken = false;
    for (const EditorWall& w : mData.walls) taken = taken || w.name == name;
    for (const EditorObstacle& o : mData.obstacles) taken = taken || o.name == name;
    if (!taken) return name;
  }
}

// Runs the change on a copy, so a lambda that returns false or yields equal data leaves the
// document, both stacks and the version untouched. While the lambda runs, mData still holds the
// old state, which is what lets AddWall call FreshName from inside it.
bool LevelDocument::Edit(const std::string& label, const std::string& mergeKey,
                         const std::function<bool(LevelDocumentData&)>& change) {
  LevelDocumentData next = mData;
  if (!change(next) || next == mData) return false;
  // Calls with the same non-empty key fold into one step while merging is open. When a wall is
  // dragged, the first MoveWall stores the state before the drag and the later ones only replace
  // mData, so a single Undo goes back to the start.
  const bool merge = mMergeOpen && !mergeKey.empty() && mergeKey == mMergeKey && !mUndo.empty();
  if (!merge) {
    mUndo.push_back({label, std::move(mData)});
    if (mUndo.size() > kMaxUndoSteps) mUndo.erase(mUndo.begin());
  }
  mData = std::move(next);
  // The redo states followed from the data just replaced and no longer fit after the new edit.
  mRedo.clear();
  mMergeKey = mergeKey;
  mMergeOpen = !mergeKey.empty();
  ++mVersion;
  return true;
}

void LevelDocument::Replace(LevelDocumentData data, std::string label) {
  EndGesture();
  // Loading other data counts as an ordinary step, so Undo brings the previous level back.
  Edit(label, "", [&](LevelDocumentData& d) {
    d = std::move(data);
    return true;
  });
  EndGesture();
}

bool LevelDocument::Undo() {
  if (mUndo.empty()) return false;
  Step step = std::move(mUndo.back());
  mUndo.pop_back();
  // The state being left goes onto the other stack, so in a redo step the field called before
  // holds the later state. Redo makes the same swap in the opposite direction.
  mRedo.push_back({step.label, std::move(mData)});
  mData = std::move(step.before);
  // If merging stayed open, the next call of an unfinished drag could fold into an older step, and
  // the state reached by this undo would be lost.
  mMergeOpen = false;
  // Counts up on undo as well, so an earlier number is not reused when earlier content returns.
  ++mVersion;
  return true;
}

bool LevelDocument::Redo() {
  if (mRedo.empty()) return false;
  Step step = std::move(mRedo.back());
  mRedo.pop_back();
  mUndo.push_back({step.label, std::move(mData)});
  mData = std::move(step.before);
  mMergeOpen = false;
  ++mVersion;
  return true;
}

std::string LevelDocument::UndoLabel() const {
  return mUndo.empty() ? "" : mUndo.back().label;
}
std::string LevelDocument::RedoLabel() const {
  return mRedo.empty() ? "" : mRedo.back().label;
}

Vector2 LevelDocument::SnapPoint(Vector2 p) const {
  p.x = std::clamp(p.x, -EditorLimits::kHalfWidth, EditorLimits::kHalfWidth);
  // The point may lie up to 2 units outside the band before it is held back. With a gridStep of
  // 0.5, a coordinate of 1.3 then rounds to 1.5.
  p.y = std::clamp(p.y, mData.minY - 2.0f, mData.maxY + 2.0f);
  if (!mSnap.grid || mSnap.gridStep <= 0.0f) return p;
  return {std::round(p.x / mSnap.gridStep) * mSnap.gridStep,
          std::round(p.y / mSnap.gridStep) * mSnap.gridStep};
}

Vector2 LevelDocument::SnapToEnds(Vector2 p, int except) const {
  if (mSnap.grid) {
    // A wall end or start closer than endReach beats the grid and is returned exactly, so that
    // walls meet without a gap. The nearest wins, and at equal distance the one found first. The
    // wall numbered except is passed over, or a moved wall would snap to itself; -1 passes over
    // none.
    float best = mSnap.endReach;
    std::optional<Vector2> found;
    for (int i = 0; i < static_cast<int>(mData.walls.size()); ++i) {
      if (i == except) continue;
      const EditorWall& w = mData.walls[static_cast<size_t>(i)];
      for (Vector2 q : {WallEnd(w).position, w.position}) {
        const float d = (q - p).Magnitude();
        if (d < best) {
          best = d;
          found = q;
        }
      }
    }
    if (found) return *found;
  }
  return SnapPoint(p);
}

EditorSelection LevelDocument::HitTest(Vector2 p, float reach) const {
  // Obstacles come first, then the goal, then walls, and the first kind hit wins even if another
  // lies nearer. Obstacles are tried from last to first, so the later one wins an overlap. Among
  // walls the nearest piece is taken, and the selection carries both wall and piece index.
  EditorSelection s;
  for (int i = static_cast<int>(mData.obstacles.size()) - 1; i >= 0; --i) {
    const EditorObstacle& o = mData.obstacles[static_cast<size_t>(i)];
    // A circle stands in for the turned box. The corner of a 1 by 1 obstacle is about 0.707 from
    // its centre, so a factor of 0.75 covers it at any rotation.
    const float r = std::max(o.size.x, o.size.y) * 0.75f + reach;
    if ((o.position - p).Magnitude() <= r) return {EditorSelection::Kind::Obstacle, i, -1};
  }
  // The goal's collider has this radius in the world: FileText writes radius 0.5 under a scale of
  // 0.7.
  if ((mData.goal - p).Magnitude() <= 0.35f + reach) return {EditorSelection::Kind::Goal, -1, -1};
  float best = reach;
  for (int i = 0; i < static_cast<int>(mData.walls.size()); ++i) {
    const std::vector<std::vector<Vector2>> pieces =
        WallPieceLines(mData.walls[static_cast<size_t>(i)]);
    for (size_t k = 0; k < pieces.size(); ++k)
      for (size_t j = 1; j < pieces[k].size(); ++j) {
        const float d = DistanceToSegment(p, pieces[k][j - 1], pieces[k][j]);
        if (d < best) {
          best = d;
          s = {EditorSelection::Kind::Wall, i, static_cast<int>(k)};
        }
      }
  }
  return s;
}

int LevelDocument::AddWall(Vector2 at, float length, int startDegree) {
  if (mData.walls.size() >= EditorLimits::kMaxWalls) return -1;
  EndGesture();
  const Vector2 p = SnapToEnds(at, -1);
  // Set inside the lambda. Edit accepts the change because the wall count has grown, so the caller
  // gets the new wall's index; -1 is left for a full level.
  int index = -1;
  Edit("Add wall", "", [&](LevelDocumentData& d) {
    EditorWall w;
    w.name = FreshName("Wall");
    w.position = p;
    w.startDegree = NormalDegrees(startDegree);
    w.flipped = p.x < 0.0f;  // a wall on the left faces right, as the shipped ones do
    w.parts.push_back(ClampPiece({false, 45, length, 64.0f}, mSnap));
    d.walls.push_back(std::move(w));
    index = static_cast<int>(d.walls.size()) - 1;
    return true;
  });
  EndGesture();
  return index;
}

bool LevelDocument::DeleteWall(int wall) {
  if (!ValidWall(wall) || mData.walls.size() <= 1) return false;
  EndGesture();
  return Edit("Delete wall", "", [&](LevelDocumentData& d) {
    d.walls.erase(d.walls.begin() + wall);
    // startWall is an index and has to follow the shift: with startWall 3, deleting wall 1 makes
    // it 2, and deleting wall 3 falls back to 0. Index 0 exists because the last wall cannot be
    // deleted.
    if (d.startWall == wall)
      d.startWall = 0;
    else if (d.startWall > wall)
      --d.startWall;
    return true;
  });
}

bool LevelDocument::MoveWall(int wall, Vector2 to) {
  if (!ValidWall(wall)) return false;
  const Vector2 p = SnapToEnds(to, wall);
  // The wall's index is part of the key, so dragging a different wall starts a step of its own.
  return Edit("Move wall", "move wall " + std::to_string(wall), [&](LevelDocumentData& d) {
    d.walls[static_cast<size_t>(wall)].position = p;
    return true;
  });
}

bool LevelDocument::RotateWall(int wall, int degrees) {
  if (!ValidWall(wall)) return false;
  int a = degrees;
  if (mSnap.grid && mSnap.angleStep > 0)
    a = static_cast<int>(std::lround(static_cast<float>(a) / mSnap.angleStep)) * mSnap.angleStep;
  // Has to come after snapping, which can reach a full turn: with an angleStep of 15, 355 rounds
  // to 360 and becomes 0.
  a = NormalDegrees(a);
  return Edit("Rotate wall", "rotate wall " + std::to_string(wall), [&](LevelDocumentData& d) {
    d.walls[static_cast<size_t>(wall)].startDegree = a;
    return true;
  });
}

bool LevelDocument::AddPiece(int wall, WallPartData piece) {
  if (!ValidWall(wall) ||
      mData.walls[static_cast<size_t>(wall)].parts.size() >= EditorLimits::kMaxPieces)
    return false;
  EndGesture();
  const WallPartData p = ClampPiece(piece, mSnap);
  return Edit(p.curve ? "Add arc" : "Add straight", "", [&](LevelDocumentData& d) {
    d.walls[static_cast<size_t>(wall)].parts.push_back(p);
    return true;
  });
}

bool LevelDocument::RemovePiece(int wall, int piece) {
  if (!ValidWall(wall)) return false;
  const auto& parts = mData.walls[static_cast<size_t>(wall)].parts;
  if (piece < 0 || piece >= static_cast<int>(parts.size()) || parts.size() <= 1) return false;
  EndGesture();
  return Edit("Remove piece", "", [&](LevelDocumentData& d) {
    auto& ps = d.walls[static_cast<size_t>(wall)].parts;
    ps.erase(ps.begin() + piece);
    return true;
  });
}

bool LevelDocument::SetPiece(int wall, int piece, WallPartData value) {
  if (!ValidWall(wall)) return false;
  const auto& parts = mData.walls[static_cast<size_t>(wall)].parts;
  if (piece < 0 || piece >= static_cast<int>(parts.size())) return false;
  // Clamped before Edit compares, so a drag that stays within one snap step yields equal data and
  // adds neither an undo step nor a version.
  const WallPartData p = ClampPiece(value, mSnap);
  return Edit("Change piece", "piece " + std::to_string(wall) + "." + std::to_string(piece),
              [&](LevelDocumentData& d) {
                d.walls[static_cast<size_t>(wall)].parts[static_cast<size_t>(piece)] = p;
                return true;
              });
}

bool LevelDocument::SetBouncing(int wall, bool on) {
  if (!ValidWall(wall)) return false;
  EndGesture();
  return Edit(on ? "Make bouncing" : "Make plain", "", [&](LevelDocumentData& d) {
    d.walls[static_cast<size_t>(wall)].isBouncing = on;
    return true;
  });
}

bool LevelDocument::SetLoop(int wall, bool on) {
  if (!ValidWall(wall)) return false;
  EndGesture();
  return Edit(on ? "Make loop" : "Open loop", "", [&](LevelDocumentData& d) {
    d.walls[static_cast<size_t>(wall)].isLoop = on;
    return true;
  });
}

bool LevelDocument::SetFlipped(int wall, bool on) {
  if (!ValidWall(wall)) return false;
  EndGesture();
  return Edit("Flip wall", "", [&](LevelDocumentData& d) {
    d.walls[static_cast<size_t>(wall)].flipped = on;
    return true;
  });
}

bool LevelDocument::SetStartWall(int wall) {
  if (!ValidWall(wall)) return false;
  EndGesture();
  return Edit("Set start wall", "", [&](LevelDocumentData& d) {
    d.startWall = wall;
    return true;
  });
}

bool LevelDocument::MoveGoal(Vector2 to) {
  const Vector2 p = SnapPoint(to);
  return Edit("Move goal", "move goal", [&](LevelDocumentData& d) {
    d.goal = p;
    return true;
  });
}

int LevelDocument::AddObstacle(Vector2 at, Vector2 size) {
  if (mData.obstacles.size() >= EditorLimits::kMaxObstacles) return -1;
  EndGesture();
  const Vector2 p = SnapPoint(at);
  int index = -1;
  Edit("Add obstacle", "", [&](LevelDocumentData& d) {
    EditorObstacle o;
    o.name = FreshName("Spike");
    o.position = p;
    o.size = {std::clamp(size.x, 0.1f, 4.0f), std::clamp(size.y, 0.1f, 4.0f)};
    d.obstacles.push_back(std::move(o));
    index = static_cast<int>(d.obstacles.size()) - 1;
    return true;
  });
  EndGesture();
  return index;
}

bool LevelDocument::MoveObstacle(int obstacle, Vector2 to) {
  if (obstacle < 0 || obstacle >= static_cast<int>(mData.obstacles.size())) return false;
  const Vector2 p = SnapPoint(to);
  return Edit("Move obstacle", "move obstacle " + std::to_string(obstacle),
              [&](LevelDocumentData& d) {
                d.obstacles[static_cast<size_t>(obstacle)].position = p;
                return true;
              });
}

bool LevelDocument::RotateObstacle(int obstacle, int degrees) {
  if (obstacle < 0 || obstacle >= static_cast<int>(mData.obstacles.size())) return false;
  // With no merge key, each call that changes the angle is a separate undo step, unlike the
  // turning of a wall.
  EndGesture();
  return Edit("Rotate obstacle", "", [&](LevelDocumentData& d) {
    d.obstacles[static_cast<size_t>(obstacle)].rotation = NormalDegrees(degrees);
    return true;
  });
}

bool LevelDocument::DeleteObstacle(int obstacle) {
  if (obstacle < 0 || obstacle >= static_cast<int>(mData.obstacles.size())) return false;
  EndGesture();
  return Edit("Delete obstacle", "", [&](LevelDocumentData& d) {
    d.obstacles.erase(d.obstacles.begin() + obstacle);
    return true;
  });
}

bool LevelDocument::SetBandTop(float maxY) {
  // Rounds to half units: 12.3 doubles to 24.6, rounds to 25 and gives 12.5. The limits are then
  // measured from minY, which stays where it is.
  float top = std::round(maxY * 2.0f) / 2.0f;
  top = std::clamp(top, mData.minY + EditorLimits::kMinBand, mData.minY + EditorLimits::kMaxBand);
  return Edit("Change band height", "band", [&](LevelDocumentData& d) {
    d.maxY = top;
    return true;
  });
}

bool LevelDocument::SetName(std::string name) {
  EndGesture();
  return Edit("Rename level", "", [&](LevelDocumentData& d) {
    d.name = std::move(name);
    return true;
  });
}

// ---- The file --------------------------------------------------------------------------------

std::string LevelDocument::FileText() const {
  const LevelDocumentData& d = mData;
  Json objects = Json::array();
  // The start wall is referred to by id, and FileText uses the wall's name as its id, so both
  // places must write the same string. The clamp keeps the index inside the list.
  const std::string startId =
      d.walls.empty() ? std::string()
                      : d.walls[static_cast<size_t>(std::clamp(
                                    d.startWall, 0, static_cast<int>(d.walls.size()) - 1))]
                            .name;
  Json level = {
      {"type", "Level"}, {"m_LevelMinY", TidyNumber(d.minY)}, {"m_LevelMaxY", TidyNumber(d.maxY)}};
  if (!startId.empty()) level["m_StartWall"] = "#" + startId;
  level["m_Hash"] = d.hash;
  objects.push_back({{"name", d.name}, {"components", Json::array({level})}});

  Json walls = Json::array();
  for (size_t i = 0; i < d.walls.size(); ++i) {
    const EditorWall& w = d.walls[i];
    Json wall = {{"type", "Wall"},
                 {"halfWidth", TidyNumber(w.halfWidth)},
                 {"revealDistance", TidyNumber(w.revealDistance)},
                 {"m_WallId", static_cast<int>(i)}};
    // Flags that are off and an angle of 0 are left out. On reading, ReadWall then keeps the
    // defaults of EditorWall for the flags, so those must be off too.
    if (w.flipped) wall["flipped"] = true;
    if (w.isLoop) wall["isLoop"] = true;
    if (w.isBouncing) wall["isBouncing"] = true;
    if (w.startDegree != 0) wall["startDegree"] = w.startDegree;
    Json parts = Json::array();
    for (size_t k = 0; k < w.parts.size(); ++k) {
      const WallPartData& p = w.parts[k];
      Json part = {{"type", "WallPart"}, {"curve", p.curve}};
      if (p.curve) {
        part["radius"] = TidyNumber(p.radius);
        part["degrees"] = p.degrees;
      } else {
        part["length"] = TidyNumber(p.length);
      }
      parts.push_back({{"name", "Wall." + std::to_string(k)}, {"components", Json::array({part})}});
    }
    walls.push_back(
        {{"name", w.name},
         {"id", w.name},
         {"layer", "Wall"},
         {"position", Vec3(w.position)},
         {"components",
          Json::array({wall,
                       {{"type", "MeshRenderer"},
                        {"material", w.isBouncing ? "material:WallBouncing" : "material:Wall"}}})},
         {"children", parts}});
  }
  objects.push_back({{"name", "Walls"}, {"children", walls}});

  for (const EditorObstacle& o : d.obstacles) {
    Json obstacle = {{"name", o.name},
                     {"layer", "Obstacle"},
                     {"position", Vec3(o.position)},
                     {"scale", Json::array({TidyNumber(o.size.x), TidyNumber(o.size.y), 1})}};
    if (o.rotation != 0) obstacle["rotation"] = o.rotation;
    // The collider is a unit box stretched by the scale written above, so size is in world units
    // and Parse reads scale straight back into it.
    obstacle["components"] = Json::array(
        {{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", Json::array({1, 1})}},
         {{"type", "Obstacle"}, {"revealDistance", 7}}});
    obstacle["children"] =
        Json::array({{{"name", "Shape"},
                      {"components", Json::array({{{"type", "SpriteRenderer"},
                                                   {"sprite", "sprite:Square"},
                                                   {"material", "material:Sprite"},
                                                   {"color", "#ff4d6d"},
                                                   {"sortingOrder", 6}}})}}});
    objects.push_back(std::move(obstacle));
  }

  objects.push_back(
      {{"name", "Goal"},
       {"layer", "Goal"},
       {"position", Vec3(d.goal)},
       {"scale", Json::array({0.7, 0.7, 1})},
       {"components",
        Json::array({{{"type", "SpriteRenderer"},
                      {"sprite", "sprite:Star"},
                      {"material", "material:SpriteAdditive"},
                      {"sortingOrder", 8}},
                     {{"type", "CircleCollider2D"}, {"isTrigger", true}, {"radius", 0.5}},
                     {{"type", "Goal"}, {"m_Sparks", "prefab:GoalSparks"}}})}});
  // Kept objects go after the generated ones, wherever they stood in the file that was read. Parse
  // collects them in order, so they keep their order among themselves.
  for (const Json& kept : d.kept) objects.push_back(kept);

  const Json file = {{"name", d.name}, {"objects", objects}};
  return LevelFileText(file.dump());
}

std::string LevelDocument::CanonicalText() const {
  std::string error;
  // The message is dropped; a caller sees only an empty string when the text is refused.
  return CanonicalLevelText(FileText(), error).value_or(std::string());
}

std::optional<LevelDocumentData> LevelDocument::Parse(const std::string& fileText,
                                                      std::string& error) {
  std::string why;
  const std::optional<std::string> canonical = CanonicalLevelText(fileText, why);
  if (!canonical) {
    error = why;
    return std::nullopt;
  }
  // Exceptions are turned off, so text that does not parse gives a discarded value, which the
  // is_object test below turns into an error.
  const Json file = Json::parse(*canonical, nullptr, false);
  if (!file.is_object() || !file.contains("objects") || !file["objects"].is_array()) {
    error = "objects: missing (a level file is {\"name\": ..., \"objects\": [...]})";
    return std::nullopt;
  }
  LevelDocumentData d;
  d.walls.clear();
  d.name = file.value("name", std::string("My level"));
  std::string startRef;
  std::vector<std::string> ids;  // each wall's id in the file
  bool haveLevel = false, haveGoal = false;
  const Json& objects = file["objects"];
  for (size_t i = 0; i < objects.size(); ++i) {
    const Json& o = objects[i];
    const std::string where = "objects[" + std::to_string(i) + "]";
    if (!o.is_object()) {
      error = where + ": not an object";
      return std::nullopt;
    }
    // The order of the branches decides what an object is: the first match wins and the rest are
    // skipped. An object that matches none ends in kept rather than causing an error.
    if (const Json* level = ComponentOf(o, "Level")) {
      haveLevel = true;
      if (!ReadField(*level, "m_LevelMinY", d.minY) || !ReadField(*level, "m_LevelMaxY", d.maxY)) {
        error = where + ".m_LevelMinY/m_LevelMaxY: not numbers";
        return std::nullopt;
      }
      startRef = level->value("m_StartWall", std::string());
      if (const auto h = level->find("m_Hash"); h != level->end() && h->is_string())
        d.hash = h->get<std::string>();
      continue;
    }
    if (ComponentOf(o, "Goal")) {
      haveGoal = true;
      if (!ReadVector(o, "position", d.goal)) {
        error = where + ".position: not a vector";
        return std::nullopt;
      }
      continue;
    }
    if (ComponentOf(o, "Obstacle") && ComponentOf(o, "BoxCollider2D")) {
      EditorObstacle ob;
      ob.name = o.value("name", std::string("Obstacle"));
      float rotation = 0.0f;
      if (!ReadVector(o, "position", ob.position) || !ReadVector(o, "scale", ob.size) ||
          !ReadField(o, "rotation", rotation)) {
        error = where + " (obstacle \"" + ob.name + "\"): position, scale or rotation";
        return std::nullopt;
      }
      ob.rotation = static_cast<int>(std::lround(rotation));
      d.obstacles.push_back(std::move(ob));
      continue;
    }
    if (ComponentOf(o, "Wall")) {
      EditorWall w;
      if (!ReadWall(o, w, ids, error, where)) return std::nullopt;
      d.walls.push_back(std::move(w));
      continue;
    }
    // A group of walls ("Walls"): every child a wall; anything else is kept as it stands.
    const auto children = o.find("children");
    // A group with components or a position of its own is not taken apart, because FileText writes
    // the walls under one plain "Walls" object and those values would be lost.
    bool allWalls = children != o.end() && children->is_array() && !children->empty() &&
                    !o.contains("components") && !o.contains("position");
    if (allWalls)
      for (const Json& c : *children)
        allWalls = allWalls && c.is_object() && ComponentOf(c, "Wall");
    if (allWalls) {
      for (size_t k = 0; k < children->size(); ++k) {
        EditorWall w;
        if (!ReadWall((*children)[k], w, ids, error,
                      where + ".children[" + std::to_string(k) + "]"))
          return std::nullopt;
        d.walls.push_back(std::move(w));
      }
      continue;
    }
    d.kept.push_back(o);
  }
  if (!haveLevel) {
    error = "no object has a Level component";
    return std::nullopt;
  }
  if (d.walls.empty()) {
    error = "the level has no walls";
    return std::nullopt;
  }
  // A level without a goal gets one 3 units below the top of the band, so a maxY of 12 puts it at
  // y 9. FileText will then write it.
  if (!haveGoal) d.goal = {0.0f, d.maxY - 3.0f};
  d.startWall = 0;
  if (startRef.size() > 1 && startRef[0] == '#') {
    // Walls are referred to by id; the editor writes id = name.
    const std::string id = startRef.substr(1);
    // Compares the ids from the file, not the names, and stores an index, so the renaming below
    // cannot break the link. If two walls share the id the last one wins; an unknown id leaves
    // wall 0.
    for (size_t i = 0; i < d.walls.size(); ++i)
      if (ids[i] == id) d.startWall = static_cast<int>(i);
  }
  // Names are ids in the file the editor writes: make them unique.
  for (size_t i = 0; i < d.walls.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (d.walls[j].name == d.walls[i].name) {
        d.walls[i].name += " (" + std::to_string(i + 1) + ")";
        // The loop's ++j wraps this back to 0, so the new name is checked against all earlier
        // walls again. For "A (3)", "A", "A", the third becomes "A (3)", clashes with the first
        // and ends as "A (3) (3)".
        j = static_cast<size_t>(-1);
      }
  return d;
}
