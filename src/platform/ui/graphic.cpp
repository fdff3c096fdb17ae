/*
 * Computes a graphic's final colour and turns an Image into quads for the draw list. Submit
 * settles the tint first, then the rectangle, then picks one fill: picture, else sprite shape,
 * else rounded or outlined box, else solid. Graphics enter themselves in their object's UiParts
 * while they live, which is how other UI code, such as a Selectable applying its tint, finds them.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/scene/loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/ui_parts.h"

namespace {
// In the order of the shaders' shape indices (sprite.glsl, ui.glsl).
constexpr const char* kShapes[] = {"circle", "ring",  "disc-soft", "star",
                                   "square", "spark", "gradient"};

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

// The result is the position in kShapes, so "star" gives 3; an unknown name gives -1, which
// callers must handle.
int SpriteShapeIndex(const std::string& shape) {
  for (int i = 0; i < static_cast<int>(std::size(kShapes)); ++i)
    if (shape == kShapes[i]) return i;
  return -1;
}

// Transforms all four corners, since a rotated node's rectangle is no longer aligned to the screen
// axes.
void ScreenCorners(const UiNode& node, const Rect& r, Vector2 (&c)[4]) {
  const Matrix4x4& m = node.localToScreen;
  c[0] = m.MultiplyPoint(Vector2{r.x, r.y});
  c[1] = m.MultiplyPoint(Vector2{r.x + r.width, r.y});
  c[2] = m.MultiplyPoint(Vector2{r.x, r.y + r.height});
  c[3] = m.MultiplyPoint(Vector2{r.x + r.width, r.y + r.height});
}

// ---- Graphic --------------------------------------------------------------------------------

Color Graphic::DrawColor(const UiNode& node) const {
  Color c = Multiply(color, mStateTint);
  c.a *= node.alpha;
  return c;
}

void Graphic::Awake() {
  // A second graphic on the same object would replace the first one's entry.
  UiPartsOf(*gameObject()).graphic = this;
}
void Graphic::OnDestroy() {
  LeaveUiParts(*gameObject(), &UiParts::graphic, this);
}

// ---- Image ----------------------------------------------------------------------------------

void Image::Submit(const UiNode& node, UiDrawList& out) {
  Color c = DrawColor(node);
  // The sprite's own colour counts only when the sprite is what gets drawn.
  if (!picture && sprite) c = Multiply(c, sprite->color);
  if (c.a <= 0.0f) return;
  Rect r = node.localRect;
  // The zero checks protect both divisions. A 200x100 picture (aspect 2) in a 300x100 rectangle
  // becomes 200 wide, moved in by 50; in a 100x100 one it becomes 50 high, moved up by 25.
  if (picture && preserveAspect && picture->width > 0 && picture->height > 0 && r.height != 0.0f) {
    const float aspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    } else {
      const float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
  }
  Vector2 corners[4];
  ScreenCorners(node, r, corners);
  if (picture) {
    // Picture rows run from the top: v = 0 is the top row.
    out.AddQuad(corners, {0.0f, 1.0f}, {1.0f, 0.0f}, c, UiFill::Picture, 0.0f, picture.get());
  } else if (sprite) {
    // An unknown shape name falls back to index 0, the circle.
    const int shape = std::max(0, SpriteShapeIndex(sprite->shape));
    out.AddQuad(corners, {0.0f, 0.0f}, {1.0f, 1.0f}, c, UiFill::Shape, static_cast<float>(shape));
  } else if (cornerRadius > 0.0f || outlineWidth > 0.0f) {
    // Sizes can be negative when a negative sizeDelta exceeds the anchors' span, hence the
    // absolute values. A radius of 30 on a 100x40 box is cut to 20.
    const float radius =
        std::min(cornerRadius, 0.5f * std::min(std::fabs(r.width), std::fabs(r.height)));
    out.AddRounded(corners, {std::fabs(r.width), std::fabs(r.height)}, std::max(radius, 0.0f),
                   std::max(outlineWidth, 0.0f), c);
  } else {
    out.AddQuad(corners, {0.0f, 0.0f}, {1.0f, 1.0f}, c, UiFill::Solid);
  }
}

void Image::DescribeFields(FieldTable<Image>& t) {
  DescribeBase(t);
  t.Add("sprite", &Image::sprite)
      .Add("picture", &Image::picture)
      .Add("preserveAspect", &Image::preserveAspect)
      .Add("cornerRadius", &Image::cornerRadius)
      .Range(0, 1e5)
      .Add("outlineWidth", &Image::outlineWidth)
      .Range(0, 1e5);
}
