#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/font.h"

namespace {

const FontAtlas& Font() {
  const FontAtlas* font = FontAtlas::Default();
  if (!font) ADD_FAILURE() << "the game's font is missing (scripts/setup installs fonts-quicksand)";
  return *font;
}

Rect Bounds(const std::vector<GlyphQuad>& glyphs) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const GlyphQuad& g : glyphs) {
    x0 = std::min(x0, g.rect.x);
    y0 = std::min(y0, g.rect.y);
    x1 = std::max(x1, g.rect.x + g.rect.width);
    y1 = std::max(y1, g.rect.y + g.rect.height);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  const struct {
    std::string text;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"A\n", {'A', '\n'}},
      {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},    // été
      {"\xE2\x80\xA6", {0x2026}},                  // …
      {"\xF0\x9F\x8E\xAE", {0x1F3AE}},             // four bytes
      {"\xC3", {0xFFFD}},                          // cut short
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
      {"a\xFFz", {'a', 0xFFFD, 'z'}},
  };
  std::vector<uint32_t> out;
  for (const auto& c : cases) {
    DecodeUtf8(c.text, out);
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(TextLayout, AlignsEachLineInTheBox) {
  const FontAtlas& font = Font();
  const Rect box{-200, -50, 400, 100};
  std::vector<GlyphQuad> glyphs;
  TextStyle style;
  style.fontSize = 40;
  for (TextAnchor a : {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
    style.alignment = a;
    LayoutText(font, "LEVEL 7", style, box, glyphs);
    ASSERT_EQ(glyphs.size(), 6u);  // the space draws nothing
    const Rect b = Bounds(glyphs);
    SCOPED_TRACE(static_cast<int>(a));
    EXPECT_GT(b.height, 40 * 0.5f);  // capitals are over half the em
    EXPECT_LT(b.height, 40.0f);
    if (a == TextAnchor::UpperLeft) {
      EXPECT_NEAR(b.x, box.x, 6.0f);  // within the side bearing and the field's padding
      EXPECT_LT(b.y + b.height, box.y + box.height + 1.0f);
      EXPECT_GT(b.y + b.height, box.y + box.height - 12.0f);
    } else if (a == TextAnchor::MiddleCenter) {
      EXPECT_NEAR(b.x + b.width * 0.5f, 0.0f, 3.0f);
    } else {
      EXPECT_NEAR(b.x + b.width, box.x + box.width, 6.0f);
      EXPECT_GE(b.y, box.y - 12.0f);  // the descent lies below the last baseline
    }
  }
}

TEST(TextLayout, LineBreaksAndWrapping) {
  const FontAtlas& font = Font();
  std::vector<GlyphQuad> one, two, wrapped;
  TextStyle style;
  style.fontSize = 30;
  style.alignment = TextAnchor::UpperLeft;
  const Rect box{0, 0, 1000, 400};
  LayoutText(font, "MORE LEVELS", style, box, one);
  LayoutText(font, "MORE LEVELS\nCOMING SOON", style, box, two);
  ASSERT_EQ(two.size(), 20u);
  // The first line is where it was alone; the second starts at the left, one line lower.
  for (size_t i = 0; i < one.size(); ++i) EXPECT_EQ(two[i].rect, one[i].rect);
  const float lineHeight =
      (font.ascent() - font.descent() + font.lineGap()) * (30 / (font.ascent() - font.descent()));
  EXPECT_NEAR(two[10].rect.x, two[0].rect.x, 4.0f);  // 'C' under 'M'
  EXPECT_NEAR(Bounds({two.begin() + 10, two.end()}).y + lineHeight, Bounds(one).y, 3.0f);
  // Wrapping at a narrow width breaks at the space, not inside a word.
  style.wrap = true;
  LayoutText(font, "MORE LEVELS", style, Rect{0, 0, Bounds(one).width * 0.7f, 400}, wrapped);
  ASSERT_EQ(wrapped.size(), 10u);
  EXPECT_NEAR(wrapped[4].rect.x, wrapped[0].rect.x, 6.0f);  // "LEVELS" starts the second line
  EXPECT_LT(wrapped[4].rect.y, wrapped[0].rect.y - lineHeight * 0.5f);
}

TEST(FontAtlas, HoldsTheGameCharactersAndFallsBackToAQuestionMark) {
  const FontAtlas& font = Font();
  for (uint32_t cp : {uint32_t('A'), uint32_t('z'), uint32_t('0'), 0xE9u, 0x2026u})
    EXPECT_EQ(font.Find(cp).codepoint, cp) << cp;
  EXPECT_EQ(font.Find(0x4E2Du).codepoint, uint32_t('?'));
  // Inside a glyph the field is above the edge value, far outside it is 0.
  const FontAtlas::Glyph& i = font.Find('I');
  const int cx = static_cast<int>((i.uvMin.x + i.uvMax.x) * 0.5f * font.width());
  const int cy = static_cast<int>((i.uvMin.y + i.uvMax.y) * 0.5f * font.height());
  EXPECT_GT(font.pixels()[static_cast<size_t>(cy * font.width() + cx)], 128);
  EXPECT_EQ(font.pixels()[0], 0);
}
