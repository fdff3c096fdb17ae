/*
 * Draws the level being edited and turns pointer input into edits of its document. Three spaces
 * are in play: screen pixels, the view's local units, and world units, joined by the node's matrix
 * and by a scale and scroll. A press decides the gesture, a handle first, then a part of the
 * level, then scrolling; drags carry that gesture out, and the release ends it in the document.
 * The view holds no level data of its own and reads document, selection, scroll and proof through
 * the attached screen.
 */
#include "screens/editor_view.h"

#include <algorithm>
#include <cmath>

#include "gameplay/level_document.h"
#include "gameplay/level_solver.h"
#include "platform/scene/fields.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"

namespace {

// Splits 0xRRGGBB into shares of one: 0x17123a gives 23, 18 and 58, each divided by 255.
constexpr Color Rgb(unsigned hex, float alpha = 1.0f) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f,
          static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f,
          alpha};
}

const Color kOutside = Rgb(0x090716);
const Color kBand = Rgb(0x17123a);
const Color kGrid = Rgb(0xffffff, 0.06f);
const Color kGridMajor = Rgb(0xffffff, 0.14f);
const Color kWall = Rgb(0xe8f6ff);
const Color kInner = Rgb(0x27e8ff);
const Color kBouncing = Rgb(0xff8fd0);
const Color kStart = Rgb(0x7dffb0);
const Color kSelected = Rgb(0xffe066);
const Color kObstacle = Rgb(0xff4d6d);
const Color kGoal = Rgb(0xffe680);
const Color kPath = Rgb(0xffe066, 0.8f);
const Color kFailedPath = Rgb(0xff8f6d, 0.7f);
const Color kHandle = Rgb(0x27e8ff);

constexpr float kViewMargin = 0.45f;    // world units left and right of the band's width
constexpr float kHandleReach = 52.0f;   // local units (canvas units) a finger may miss a handle by
constexpr float kHandleRadius = 26.0f;  // drawn
constexpr float kPickReach = 36.0f;     // local units a finger may miss a wall by

// Zero degrees points up and positive angles turn left: Dir(0) is (0, 1) and Dir(90) is (-1, 0).
// Headings and rotations in this view rely on this convention.
Vector2 Dir(float degrees) {
  const float a = degrees * kDeg2Rad;
  return {-std::sin(a), std::cos(a)};
}

float Dot(Vector2 a, Vector2 b) {
  return a.x * b.x + a.y * b.y;
}
// Positive when b lies counterclockwise of a. Together with Dot() it gives the signed turn between
// two vectors in DragTo().
float Cross(Vector2 a, Vector2 b) {
  return a.x * b.y - a.y * b.x;
}

// Drawing in the view's own space, through its matrix to screen pixels.
class Painter {
 public:
  Painter(UiDrawList& out, const Matrix4x4& m, float alpha) : mOut(out), mM(m), mAlpha(alpha) {}

  // The corners go row by row, not round the edge: bottom left, bottom right, top left, top right.
  // The colour's alpha is multiplied by the node's, so the drawing fades with its canvas.
  void Quad(Vector2 a, Vector2 b, Vector2 c, Vector2 d, Color color) {
    const Vector2 q[4] = {mM.MultiplyPoint(a), mM.MultiplyPoint(b), mM.MultiplyPoint(c),
                          mM.MultiplyPoint(d)};
    color.a *= mAlpha;
    mOut.AddQuad(q, {0.0f, 0.0f}, {1.0f, 1.0f}, color, UiFill::Solid);
  }
  void Box(Vector2 min, Vector2 max, Color color) {
    Quad(min, {max.x, min.y}, {min.x, max.y}, max, color);
  }
  void Line(Vector2 a, Vector2 b, float width, Color color) {
    Vector2 d = b - a;
    const float len = d.Magnitude();
    // A line between equal points has no direction, and the division below would be by zero.
    if (len <= 0.0f) return;
    // A normal half the width long: for d = (4, 0) and width 2 it is (0, 1), which makes the strip
    // two units thick.
    const Vector2 n = Vector2{-d.y, d.x} * (0.5f * width / len);
    Quad(a - n, b - n, a + n, b + n, color);
  }
  void Shape(Vector2 centre, float radius, int shape, Color color, float degrees = 0.0f) {
    // Turning back by 90 degrees makes this the x axis of the shape: with no rotation it is
    // (radius, 0) and v is (0, radius).
    const Vector2 u = Dir(degrees - 90.0f) * radius;  // +x turned by degrees
    const Vector2 v = Dir(degrees) * radius;
    const Vector2 q[4] = {mM.MultiplyPoint(centre - u - v), mM.MultiplyPoint(centre + u - v),
                          mM.MultiplyPoint(centre - u + v), mM.MultiplyPoint(centre + u + v)};
    color.a *= mAlpha;
    mOut.AddQuad(q, {0.0f, 0.0f}, {1.0f, 1.0f}, color, UiFill::Shape, static_cast<float>(shape));
  }
  void Polyline(const std::vector<Vector2>& points, float width, Color color) {
    for (size_t i = 1; i < points.size(); ++i) Line(points[i - 1], points[i], width, color);
    // Round joints, so bends show no gaps.
    if (width > 3.0f)
      for (size_t i = 1; i + 1 < points.size(); ++i)
        Shape(points[i], width * 0.5f, SpriteShapeIndex("circle"), color);
  }

 private:
  UiDrawList& mOut;
  // Both the list and the matrix are held by reference, so a painter must not outlive them;
  // Submit() makes one for a single call.
  const Matrix4x4& mM;
  float mAlpha;
};

// Where the ball runs on a wall: a strip along its inner edge.
std::vector<Vector2> InnerEdge(const std::vector<Vector2>& centre, bool flipped, float offset) {
  std::vector<Vector2> edge;
  edge.reserve(centre.size());
  for (size_t i = 0; i < centre.size(); ++i) {
    // The direction at a point comes from its two neighbours, which smooths the edge in bends. The
    // first and last points use the one neighbour they have.
    const Vector2 a = centre[i > 0 ? i - 1 : i];
    const Vector2 b = centre[i + 1 < centre.size() ? i + 1 : i];
    Vector2 d = b - a;
    const float len = d.Magnitude();
    if (len <= 0.0f) {
      // Keeps the edge as long as the centre line even where points coincide and no direction can
      // be found.
      edge.push_back(centre[i]);
      continue;
    }
    d = d / len;
    // The inner side is the left of the heading, the right on a flipped wall.
    const Vector2 left{-d.y, d.x};
    // For a line going straight up, left is (-1, 0), so an offset of 3 moves the point three units
    // to the left, or to the right when flipped.
    edge.push_back(centre[i] + left * (flipped ? -offset : offset));
  }
  return edge;
}

}  // namespace

void EditorView::DescribeFields(FieldTable<EditorView>& t) {
  DescribeBase(t);
}

// Takes the layout from the view's own node on the canvas, so pointer and scroll code does not
// depend on a draw having come first. If the canvas or the node is not found, the last known
// layout stays in use.
void EditorView::Refresh() const {
  const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  if (!canvas) return;
  for (const UiNode& node : canvas->nodes())
    if (node.object == gameObject()) {
      mRect = node.localRect;
      mLocalToScreen = node.localToScreen;
      mScreenToLocal = node.localToScreen.Inverse();
      mLaidOut = true;
      return;
    }
}

// Local units per world unit, chosen so that the band and a margin on both sides fill the width.
// If those came to 7 world units, a rect 700 wide would give 100.
float EditorView::Scale() const {
  return mRect.width / (2.0f * (EditorLimits::kHalfWidth + kViewMargin));
}

// World x is zero in the middle of the rect, and the rect's bottom edge shows the scroll height.
// With scale 100, scroll 2 and a 700 wide rect at the origin, local (450, 300) is world (1, 5).
Vector2 EditorView::LocalToWorld(Vector2 local) const {
  const float s = Scale();
  const float scroll = mScreen ? mScreen->scrollY() : 0.0f;
  return {(local.x - (mRect.x + mRect.width * 0.5f)) / s, (local.y - mRect.y) / s + scroll};
}

// The exact reverse of LocalToWorld(): world (1, 5) comes back as (350 + 100, (5 - 2) * 100). The
// two must be changed together, or presses would miss what is drawn.
Vector2 EditorView::WorldToLocal(Vector2 world) const {
  const float s = Scale();
  const float scroll = mScreen ? mScreen->scrollY() : 0.0f;
  return {mRect.x + mRect.width * 0.5f + world.x * s, mRect.y + (world.y - scroll) * s};
}

Vector2 EditorView::ScreenToWorld(Vector2 screen) const {
  Refresh();
  return LocalToWorld(mScreenToLocal.MultiplyPoint(screen));
}

Vector2 EditorView::WorldToScreen(Vector2 world) const {
  Refresh();
  return mLocalToScreen.MultiplyPoint(WorldToLocal(world));
}

float EditorView::visibleHeight() const {
  Refresh();
  const float s = Scale();
  // Before there is a layout the scale may be zero; the 10 is also what the screen assumes when it
  // has no view.
  return s > 0.0f ? mRect.height / s : 10.0f;
}

// Gives the handle's place in world units, or nothing when the selection does not have that
// handle. Drawing and hit testing both use it, so a handle can be grabbed just where it is seen.
std::optional<Vector2> EditorView::HandlePosition(Handle handle) const {
  if (!mScreen) return std::nullopt;
  Refresh();
  const LevelDocumentData& d = mScreen->document().data();
  // Answered before the selection is looked at, as the band's top can be dragged whatever is
  // selected.
  if (handle == Handle::BandTop) return Vector2{EditorLimits::kHalfWidth, d.maxY};
  const EditorSelection& sel = mScreen->selection();
  if (sel.kind != EditorSelection::Kind::Wall || sel.index < 0 ||
      sel.index >= static_cast<int>(d.walls.size()))
    return std::nullopt;
  const EditorWall& w = d.walls[static_cast<size_t>(sel.index)];
  // No chosen piece means the last one. The wall must have at least one piece, since size minus
  // one would wrap round on an empty list.
  const size_t piece = sel.piece >= 0 ? static_cast<size_t>(sel.piece) : w.parts.size() - 1;
  // A fixed distance on the canvas turned into world units: 52 * 1.6 is 83.2 local units, or 0.832
  // world units at scale 100. The max() keeps the divisor away from zero.
  const float reach = kHandleReach * 1.6f / std::max(Scale(), 1.0f);
  switch (handle) {
    case Handle::Rotate:
      return w.position + Dir(static_cast<float>(w.startDegree) + 180.0f) * reach;
    case Handle::PieceEnd:
      // A piece ends where the next one would start. For the last piece this asks for an index one
      // past the end of the list.
      return PieceStart(w, piece + 1).position;
    case Handle::Radius: {
      const WallPartData& p = w.parts[piece];
      if (!p.curve) return std::nullopt;
      const WallPoint start = PieceStart(w, piece);
      // Flipping a wall mirrors its turns, so a left arc on a flipped wall has its centre on the
      // right.
      const bool leftInWorld = (p.degrees >= 0) != w.flipped;
      // The arc's centre lies square to the heading at its start; a radius of 80 puts it 0.8 units
      // away.
      return start.position +
             Dir(start.heading + (leftInWorld ? 90.0f : -90.0f)) * p.radius * 0.01f;
    }
    default:
      return std::nullopt;
  }
}

EditorView::Handle EditorView::HandleAt(Vector2 world) const {
  const float reach = kHandleReach / std::max(Scale(), 1.0f);
  Handle best = Handle::None;
  // Starting from the reach itself means a handle counts only when it is strictly nearer than
  // that. At equal distance the one earlier in the list wins.
  float bestDistance = reach;
  for (Handle h : {Handle::PieceEnd, Handle::Radius, Handle::Rotate, Handle::BandTop}) {
    const std::optional<Vector2> p = HandlePosition(h);
    if (!p) continue;
    const float d = (*p - world).Magnitude();
    if (d < bestDistance) {
      bestDistance = d;
      best = h;
    }
  }
  return best;
}

void EditorView::Submit(const UiNode& node, UiDrawList& out) {
  // The layout is kept for the pointer methods. Everything after this is drawn from back to front,
  // so the order of the blocks decides what covers what.
  mRect = node.localRect;
  mLocalToScreen = node.localToScreen;
  mScreenToLocal = node.localToScreen.Inverse();
  mLaidOut = true;
  if (!mScreen) return;
  const LevelDocumentData& d = mScreen->document().data();
  const EditorSelection& sel = mScreen->selection();
  Painter paint(out, mLocalToScreen, node.alpha);
  const float s = Scale();
  const Vector2 min = mRect.min();
  const Vector2 max{mRect.x + mRect.width, mRect.y + mRect.height};
  const int circle = SpriteShapeIndex("circle");
  const int ring = SpriteShapeIndex("ring");

  // The ground: the band, darker outside it, a grid line every world unit (every fourth grid
  // step brighter).
  paint.Box(min, max, kOutside);
  // The band is cut to the visible part. When it lies wholly above or below the view, top ends up
  // under bottom and nothing is drawn.
  const float bandBottom = std::max(WorldToLocal({0.0f, d.minY}).y, min.y);
  const float bandTop = std::min(WorldToLocal({0.0f, d.maxY}).y, max.y);
  const float left = WorldToLocal({-EditorLimits::kHalfWidth, 0.0f}).x;
  const float right = WorldToLocal({EditorLimits::kHalfWidth, 0.0f}).x;
  if (bandTop > bandBottom) paint.Box({left, bandBottom}, {right, bandTop}, kBand);
  const Vector2 bottomWorld = LocalToWorld(min);
  const Vector2 topWorld = LocalToWorld(max);
  // Starts at the whole unit at or below the bottom edge, so the lines stay tied to the world
  // while scrolling.
  for (float y = std::floor(bottomWorld.y); y <= topWorld.y; y += 1.0f) {
    const float ly = WorldToLocal({0.0f, y}).y;
    paint.Line({left, ly}, {right, ly}, 1.5f,
               std::fmod(std::fabs(y), 5.0f) < 0.01f ? kGridMajor : kGrid);
  }
  for (float x = -3.0f; x <= 3.0f; x += 1.0f) {
    const float lx = WorldToLocal({x, 0.0f}).x;
    paint.Line({lx, min.y}, {lx, max.y}, 1.5f, x == 0.0f ? kGridMajor : kGrid);
  }
  // The band's top, with its handle.
  const float topY = WorldToLocal({0.0f, d.maxY}).y;
  if (topY >= min.y && topY <= max.y) paint.Line({left, topY}, {right, topY}, 3.0f, kSelected);

  // Walls: the centre line as thick as the wall, the inner edge where the ball runs.
  for (size_t i = 0; i < d.walls.size(); ++i) {
    const EditorWall& w = d.walls[i];
    const bool selected =
        sel.kind == EditorSelection::Kind::Wall && sel.index == static_cast<int>(i);
    const std::vector<std::vector<Vector2>> pieces = WallPieceLines(w);
    // Half widths are in hundredths of a unit: 10 at scale 100 gives 20 local units. Thin walls
    // are drawn at least 6 wide to stay visible.
    const float width = std::max(2.0f * w.halfWidth * 0.01f * s, 6.0f);
    Color body = w.isBouncing ? kBouncing : kWall;
    // Comes second, so the start wall shows its own colour even when it also bounces.
    if (static_cast<int>(i) == d.startWall) body = kStart;
    for (size_t k = 0; k < pieces.size(); ++k) {
      std::vector<Vector2> local;
      for (Vector2 p : pieces[k]) local.push_back(WorldToLocal(p));
      // With no piece chosen the whole wall is lit; otherwise the other pieces get only a faint
      // rim.
      const bool pieceSelected = selected && (sel.piece < 0 || sel.piece == static_cast<int>(k));
      // Drawn under the wall and 10 units wider, so a rim of 5 shows on both sides.
      if (selected)
        paint.Polyline(local, width + 10.0f, pieceSelected ? kSelected : Rgb(0xffe066, 0.35f));
      paint.Polyline(local, width, body);
      paint.Polyline(InnerEdge(local, w.flipped, width * 0.5f), 5.0f, kInner);
    }
    if (w.isLoop && !pieces.empty() && !pieces.front().empty()) {
      // A loop closes on itself: a dashed hint from its end to its start.
      const Vector2 a = WorldToLocal(pieces.back().back()),
                    b = WorldToLocal(pieces.front().front());
      // Steps 0, 2 and 4 draw the first, third and fifth sixth of the gap, which makes three
      // dashes. When the ends meet the dashes have no length and Line() skips them.
      for (int j = 0; j < 6; j += 2)
        paint.Line(a + (b - a) * (j / 6.0f), a + (b - a) * ((j + 1) / 6.0f), 3.0f, body);
    }
    // The wall's start: a dot; the start wall's shows where the ball begins.
    paint.Shape(WorldToLocal(w.position), width * 0.55f, circle,
                static_cast<int>(i) == d.startWall ? kStart : Rgb(0xffffff, 0.5f));
  }

  // Obstacles and the goal.
  for (size_t i = 0; i < d.obstacles.size(); ++i) {
    const EditorObstacle& o = d.obstacles[i];
    const bool selected =
        sel.kind == EditorSelection::Kind::Obstacle && sel.index == static_cast<int>(i);
    const Vector2 c = WorldToLocal(o.position);
    // Half the obstacle's width and height as turned vectors, so the corners are the centre plus
    // or minus the two.
    const Vector2 u = Dir(static_cast<float>(o.rotation) - 90.0f) * (o.size.x * 0.5f * s);
    const Vector2 v = Dir(static_cast<float>(o.rotation)) * (o.size.y * 0.5f * s);
    if (selected) {
      // Lengthens the half side by 8 local units whatever its size, 25 to 33 for instance, for an
      // even rim. The max() avoids dividing by zero.
      const Vector2 gu = u + u * (8.0f / std::max(u.Magnitude(), 1.0f));
      const Vector2 gv = v + v * (8.0f / std::max(v.Magnitude(), 1.0f));
      paint.Quad(c - gu - gv, c + gu - gv, c - gu + gv, c + gu + gv, kSelected);
    }
    paint.Quad(c - u - v, c + u - v, c - u + v, c + u + v, kObstacle);
  }
  const Vector2 goal = WorldToLocal(d.goal);
  if (sel.kind == EditorSelection::Kind::Goal) paint.Shape(goal, 0.5f * s, ring, kSelected);
  paint.Shape(goal, 0.35f * s, SpriteShapeIndex("star"), kGoal);

  // The proof's path: the winning route, or the best try that failed.
  if (const SolveReport* proof = mScreen->proof()) {
    std::vector<Vector2> path;
    // Every second point is enough for a smooth line and halves the drawing.
    for (size_t i = 0; i < proof->path.size(); i += 2) path.push_back(WorldToLocal(proof->path[i]));
    paint.Polyline(path, 4.0f, proof->won ? kPath : kFailedPath);
  }

  // Handles of the selection.
  for (Handle h : {Handle::Rotate, Handle::PieceEnd, Handle::Radius, Handle::BandTop}) {
    const std::optional<Vector2> p = HandlePosition(h);
    if (!p) continue;
    const Vector2 c = WorldToLocal(*p);
    if (h == Handle::Rotate) {
      // The index needs no check here: HandlePosition() gives a Rotate position only for a valid
      // selected wall.
      const EditorWall& w = d.walls[static_cast<size_t>(sel.index)];
      paint.Line(WorldToLocal(w.position), c, 3.0f, kHandle);
    }
    paint.Shape(c, kHandleRadius, circle, Rgb(0x0d0a24, 0.85f));
    paint.Shape(c, kHandleRadius, ring,
                h == mHandle && mGesture == Gesture::Handle ? kSelected : kHandle);
  }
}

void EditorView::OnPointerDown(const PointerEventData& e) {
  Refresh();
  if (!mScreen || !mLaidOut) return;
  const Vector2 world = ScreenToWorld(e.position);
  mPressWorld = world;
  // Drags measure from this scroll, not from the current one, so the ground does not drift.
  mScrollAtPress = mScreen->scrollY();
  // Handles are tried before the level's parts because they can lie over walls; otherwise the wall
  // below would take the press. The selection stays as it is, since the handle belongs to it.
  mHandle = HandleAt(world);
  if (mHandle != Handle::None) {
    mGesture = Gesture::Handle;
    return;
  }
  const EditorSelection hit =
      mScreen->document().HitTest(world, kPickReach / std::max(Scale(), 1.0f));
  const LevelDocumentData& d = mScreen->document().data();
  switch (hit.kind) {
    case EditorSelection::Kind::Wall:
      mGesture = Gesture::MoveWall;
      // The distance from the finger to the wall's origin is kept, so the wall does not jump.
      // Pressed at (2.5, 3) with the wall at (2, 3), the offset is (-0.5, 0), and dragging to
      // (3.5, 3) moves the wall to (3, 3).
      mGrabOffset = d.walls[static_cast<size_t>(hit.index)].position - world;
      break;
    case EditorSelection::Kind::Goal:
      mGesture = Gesture::MoveGoal;
      mGrabOffset = d.goal - world;
      break;
    case EditorSelection::Kind::Obstacle:
      mGesture = Gesture::MoveObstacle;
      mGrabOffset = d.obstacles[static_cast<size_t>(hit.index)].position - world;
      break;
    default:
      mGesture = Gesture::Scroll;
      // Returns without touching the selection, so scrolling keeps it; only a click on the ground
      // clears it.
      return;
  }
  mScreen->selection() = hit;
}

void EditorView::OnPointerUp(const PointerEventData& /*e*/) {
  // Ends the document's gesture after a plain press too, when no drag took place.
  if (mScreen) mScreen->document().EndGesture();
}

void EditorView::OnPointerClick(const PointerEventData& e) {
  if (!mScreen || mGesture != Gesture::Scroll) return;
  (void)e;
  mScreen->selection() = {};  // a tap on empty ground lets go of the selection
}

void EditorView::OnBeginDrag(const PointerEventData& e) {
  OnDrag(e);
}

void EditorView::OnDrag(const PointerEventData& e) {
  Refresh();
  if (!mScreen || !mLaidOut) return;
  if (mGesture == Gesture::Scroll) {
    // The ground follows the finger.
    const float s = std::max(Scale(), 1.0f);
    // Compared in local units, because a world position under the finger changes with the scroll
    // being set. Moving up by 200 at scale 100 lowers the scroll by 2, which shifts the ground up
    // with the finger.
    const Vector2 local = mScreenToLocal.MultiplyPoint(e.position);
    const Vector2 pressLocal = mScreenToLocal.MultiplyPoint(e.pressPosition);
    mScreen->SetScrollY(mScrollAtPress - (local.y - pressLocal.y) / s);
    return;
  }
  DragTo(ScreenToWorld(e.position));
}

// Each call works from the pointer's present position, not from the last step, so skipped events
// add no error. The caller must have checked mScreen.
void EditorView::DragTo(Vector2 world) {
  LevelDocument& doc = mScreen->document();
  const EditorSelection& sel = mScreen->selection();
  switch (mGesture) {
    case Gesture::MoveWall:
      doc.MoveWall(sel.index, world + mGrabOffset);
      return;
    case Gesture::MoveGoal:
      doc.MoveGoal(world + mGrabOffset);
      return;
    case Gesture::MoveObstacle:
      doc.MoveObstacle(sel.index, world + mGrabOffset);
      return;
    case Gesture::Handle:
      break;
    default:
      return;
  }
  const LevelDocumentData& d = doc.data();
  if (mHandle == Handle::BandTop) {
    doc.SetBandTop(world.y);
    return;
  }
  if (sel.kind != EditorSelection::Kind::Wall || sel.index < 0 ||
      sel.index >= static_cast<int>(d.walls.size()))
    return;
  const EditorWall& w = d.walls[static_cast<size_t>(sel.index)];
  const int pieceIndex = sel.piece >= 0 ? sel.piece : static_cast<int>(w.parts.size()) - 1;
  // A copy: the changes are made to a second copy and handed to the document whole, never written
  // into its data directly.
  const WallPartData piece = w.parts[static_cast<size_t>(pieceIndex)];
  const WallPoint start = PieceStart(w, static_cast<size_t>(pieceIndex));
  if (mHandle == Handle::Rotate) {
    // The handle sits behind the start: the wall heads away from it.
    const Vector2 away = w.position - world;
    // The reverse of Dir(). With the handle dragged straight to the right of the start, away
    // points left and the heading is 90.
    const float heading = std::atan2(-away.x, away.y) / kDeg2Rad;
    doc.RotateWall(sel.index, static_cast<int>(std::lround(heading)));
    return;
  }
  WallPartData next = piece;
  if (mHandle == Handle::PieceEnd && !piece.curve) {
    // Only the part of the drag along the piece counts, so sideways movement does not change the
    // length. A distance of 1.8 units is stored as 180.
    next.length = Dot(world - start.position, Dir(start.heading)) / 0.01f;
  } else if (mHandle == Handle::PieceEnd) {
    const std::optional<Vector2> centre = HandlePosition(Handle::Radius);
    if (!centre) return;
    // The turn is the angle seen from the arc's centre, from its start to the finger. On a flipped
    // wall it runs the other way, so the sign is changed back to match the stored degrees.
    const Vector2 a = start.position - *centre, b = world - *centre;
    float turn = std::atan2(Cross(a, b), Dot(a, b)) / kDeg2Rad;
    if (w.flipped) turn = -turn;
    // A turn keeps its side; the handle cannot swing it through straight.
    turn = piece.degrees >= 0 ? std::clamp(turn, 5.0f, 45.0f) : std::clamp(turn, -45.0f, -5.0f);
    // For an arc of 30 degrees, a drag to 60 gives 45 and one to -20 gives 5.
    next.degrees = static_cast<int>(std::lround(turn));
  } else if (mHandle == Handle::Radius) {
    const bool leftInWorld = (piece.degrees >= 0) != w.flipped;
    const Vector2 normal = Dir(start.heading + (leftInWorld ? 90.0f : -90.0f));
    // The finger's distance from the arc's start, measured towards the centre, becomes the radius
    // in hundredths; the side is the one HandlePosition() uses.
    next.radius = Dot(world - start.position, normal) / 0.01f;
  }
  doc.SetPiece(sel.index, pieceIndex, next);
}

void EditorView::OnEndDrag(const PointerEventData& /*e*/) {
  if (mScreen) mScreen->document().EndGesture();
  // Cleared so that the handle loses its highlight and a later drag needs a new press to act.
  mGesture = Gesture::None;
  mHandle = Handle::None;
}
