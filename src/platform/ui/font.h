// The UI's font: a signed-distance-field atlas of one TrueType face, baked at build time with
// stb_truetype (tools/font_atlas/bake_font_atlas.cpp) into the program, and the layout of UTF-8
// text into glyph quads. Distances let one atlas draw crisp edges at every size and scale: the
// shader turns distance into coverage per pixel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/rect_transform.h"

/// Where text sits in its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// One glyph to draw: its box in the text's space and where it is in the atlas.
class Log;

struct GlyphQuad {
  Rect rect;
  Vector2 uvMin;  // atlas coordinates at the box's lower-left corner
  Vector2 uvMax;  // and at its upper-right corner
};

class FontAtlas {
 public:
  /// Em height in atlas pixels at which the distances are sampled.
  static constexpr float kBasePixels = 48.0f;
  /// Atlas pixels of distance around each glyph; the field spans ±kPadding pixels.
  static constexpr int kPadding = 6;

  struct Glyph {
    uint32_t codepoint = 0;
    int index = 0;         // the face's glyph index
    float advance = 0.0f;  // atlas pixels to the next pen position
    Rect box;              // atlas pixels from the pen on the baseline, y up; empty for spaces
    Vector2 uvMin, uvMax;
  };

  /// Reads an atlas as the baking tool writes it. On failure returns nullptr and sets `error`.
  static std::unique_ptr<FontAtlas> FromBaked(const uint8_t* data, size_t size, std::string& error);
  /// The game's font (the Quicksand Bold face the build bakes), read on first use and kept for
  /// the program's life; nullptr when it cannot be read, after one "UI:" error to `log` (the
  /// first call's, when given).
  static const FontAtlas* Default(Log* log = nullptr);

  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;
  ~FontAtlas();

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  /// One distance byte per pixel, rows from the top; 128 is the glyph's edge, more is inside.
  const std::vector<uint8_t>& pixels() const { return mPixels; }
  /// Above and below the baseline (descent negative) and between lines, atlas pixels.
  float ascent() const { return mAscent; }
  float descent() const { return mDescent; }
  float lineGap() const { return mLineGap; }

  /// The glyph of `codepoint`, or of '?' when the atlas lacks it.
  const Glyph& Find(uint32_t codepoint) const;
  /// Extra advance between two glyphs, atlas pixels (usually negative or 0).
  float Kerning(const Glyph& left, const Glyph& right) const;

 private:
  FontAtlas();
  /// The extra advance of one ordered pair of glyphs (face indexes), atlas pixels.
  struct Kern {
    int left = 0, right = 0;
    float value = 0.0f;
  };

  int mWidth = 0, mHeight = 0;
  std::vector<uint8_t> mPixels;
  float mAscent = 0.0f, mDescent = 0.0f, mLineGap = 0.0f;
  std::vector<Glyph> mGlyphs;  // sorted by codepoint
  std::vector<Kern> mKerns;    // sorted by (left, right); pairs without kerning left out
  size_t mFallback = 0;
};

/// Decodes UTF-8; malformed bytes become U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

struct TextStyle {
  float fontSize = 36.0f;    // em height, canvas units (ascent to descent)
  float lineSpacing = 1.0f;  // multiplies the font's line height
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = false;  // break lines at spaces to fit the box's width
};

/// Lays `text` out in `box` (canvas units, y up): lines break at "\n" (and, wrapping, at spaces
/// before a word that would cross the right edge). Replaces the contents of `out`.
void LayoutText(const FontAtlas& font, std::string_view text, const TextStyle& style,
                const Rect& box, std::vector<GlyphQuad>& out);
