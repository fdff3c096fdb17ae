/*
 * Collects UI quads as vertices and groups consecutive ones into batches that need at most one
 * texture. BuildUiDrawList empties the list once, then lets the canvases append in sorted order,
 * so a batch can span two canvases.
 */
#include "platform/ui/draw_list.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

void UiDrawList::Clear() {
  mVertices.clear();
  mBatches.clear();
}

void UiDrawList::AddQuad(const Vector2 (&c)[4], Vector2 uvMin, Vector2 uvMax, Color color,
                         UiFill fill, float param, const Picture* picture) {
  const bool font = fill == UiFill::Glyph;
  const bool textured = font || picture;
  // Untextured quads join any batch; a textured one starts a batch when the texture differs.
  UiBatch* last = mBatches.empty() ? nullptr : &mBatches.back();
  const bool lastTextured = last && (last->font || last->picture);
  // A solid quad, one with picture A and then a glyph give two batches: A with quads 0 and 1, the
  // font with quad 2.
  if (!last || (textured && lastTextured && (last->font != font || last->picture != picture))) {
    // Read before the vertices are pushed, quadCount() is this quad's own index.
    mBatches.push_back({picture, font, quadCount(), 0});
    last = &mBatches.back();
  } else if (textured && !lastTextured) {
    // The batch has held only untextured quads so far, so it can take on this texture.
    last->picture = picture;
    last->font = font;
  }
  ++last->quadCount;
  const float f = static_cast<float>(fill);
  mVertices.push_back({c[0], {uvMin.x, uvMin.y}, color, f, param, {}});
  mVertices.push_back({c[1], {uvMax.x, uvMin.y}, color, f, param, {}});
  mVertices.push_back({c[2], {uvMin.x, uvMax.y}, color, f, param, {}});
  mVertices.push_back({c[3], {uvMax.x, uvMax.y}, color, f, param, {}});
}

void UiDrawList::AddRounded(const Vector2 (&c)[4], Vector2 size, float radius, float outline,
                            Color color) {
  const Vector2 h = size * 0.5f;
  AddQuad(c, {-h.x, -h.y}, h, color, UiFill::Rounded, radius);
  // AddQuad leaves these two fields at their defaults, so its four vertices are patched
  // afterwards. A 100x40 size gives a halfSize of (50, 20).
  for (size_t i = mVertices.size() - 4; i < mVertices.size(); ++i) {
    mVertices[i].halfSize = h;
    mVertices[i].outline = outline;
  }
}

void BuildUiDrawList(int screenWidth, int screenHeight, std::vector<Canvas*>& canvases,
                     UiDrawList& out) {
  out.Clear();
  Canvas::SortedCanvases(canvases);
  for (Canvas* canvas : canvases) {
    canvas->BuildDrawList(screenWidth, screenHeight, out);
  }
}
