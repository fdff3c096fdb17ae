// What the UI pass draws: quads in screen pixels (origin lower left) with their fill, in
// drawing order, cut into batches wherever the texture changes. Built on the CPU with no GL, so
// the submission can be tested and measured headless; a GL backend turns it into draw calls.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

class Canvas;
class FontAtlas;
struct Picture;

/// How a quad is filled (the UI shader's modes).
enum class UiFill : uint8_t {
  Solid = 0,    // the colour
  Shape = 1,    // a procedural sprite shape (param: the shape index), antialiased
  Picture = 2,  // the batch's picture texture times the colour
  Glyph = 3,    // the font atlas's signed distances, antialiased at any scale
  Rounded = 4,  // a rounded rectangle: uv is the offset from its centre, in its own units
};

struct UiVertex {
  Vector2 position;  // screen pixels
  Vector2 uv;
  Color color;
  float fill;            // UiFill
  float param;           // the shape index for UiFill::Shape; the corner radius for UiFill::Rounded
  Vector2 halfSize;      // UiFill::Rounded: half the rectangle's size, in the units of uv
  float outline = 0.0f;  // UiFill::Rounded: the outline's width (0: filled), units of uv
  float unused = 0.0f;
};

/// Quads [firstQuad, firstQuad + quadCount) drawn with one texture (or none).
struct UiBatch {
  const Picture* picture = nullptr;  // non-owning; alive while the scene holds the image
  bool font = false;                 // the font atlas is the texture
  uint32_t firstQuad = 0;
  uint32_t quadCount = 0;
};

class UiDrawList {
 public:
  void Clear();
  /// Adds a quad with corners `c` (lower left, lower right, upper left, upper right, pixels) and
  /// texture coordinates from uvMin (lower left) to uvMax (upper right).
  void AddQuad(const Vector2 (&c)[4], Vector2 uvMin, Vector2 uvMax, Color color, UiFill fill,
               float param = 0.0f, const Picture* picture = nullptr);
  /// A rounded rectangle of `size` (its own units) with corners `c`, its corner radius and
  /// outline width in the same units (outline 0: filled).
  void AddRounded(const Vector2 (&c)[4], Vector2 size, float radius, float outline, Color color);

  /// Four vertices per quad, in the order of AddQuad's corners.
  const std::vector<UiVertex>& vertices() const { return mVertices; }
  const std::vector<UiBatch>& batches() const { return mBatches; }
  uint32_t quadCount() const { return static_cast<uint32_t>(mVertices.size() / 4); }

 private:
  std::vector<UiVertex> mVertices;
  std::vector<UiBatch> mBatches;
};

/// Lays out every enabled canvas for the screen and appends what it draws, in canvas order
/// (`canvases` is scratch storage, reused between frames).
void BuildUiDrawList(int screenWidth, int screenHeight, std::vector<Canvas*>& canvases,
                     UiDrawList& out);
