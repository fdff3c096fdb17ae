// The font atlas baked at build time is the face itself rasterised: every glyph's metrics, its
// distances and the kerning of every pair are what stb_truetype gives for the font file now.
// And a baked atlas that is cut short or not one at all is refused with a reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/ui/font.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

// The raw baked bytes, needed here so that damaged copies can be made from them.
extern const uint8_t kBakedUiFont[];
extern const size_t kBakedUiFontSize;

TEST(BakedFont, IsTheFaceRasterisedWithItsKerning) {
  const FontAtlas* font = FontAtlas::Default();
  ASSERT_NE(font, nullptr);
  std::string why;
  const auto data = ReadWholeFile(INNERLINE_FONT_FILE, &why);
  ASSERT_TRUE(data) << why;
  // stb_truetype keeps this pointer in info instead of copying the file, so data must outlive
  // every call that uses info.
  const auto* bytes = reinterpret_cast<const unsigned char*>(data->data());
  stbtt_fontinfo info{};
  ASSERT_TRUE(stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)));
  const float scale = stbtt_ScaleForPixelHeight(&info, FontAtlas::kBasePixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // Exact comparison works only while the baking multiplies the same integer font units by the
  // same float scale.
  EXPECT_EQ(font->ascent(), static_cast<float>(ascent) * scale);
  EXPECT_EQ(font->descent(), static_cast<float>(descent) * scale);

  std::vector<const FontAtlas::Glyph*> glyphs;
  for (uint32_t cp = 32; cp < 0x2200; ++cp) {
    const FontAtlas::Glyph& g = font->Find(cp);
    // Find returns the question mark's glyph for a character the atlas lacks, so a different
    // codepoint means there is nothing to compare.
    if (g.codepoint != cp) continue;
    glyphs.push_back(&g);
    SCOPED_TRACE("U+" + std::to_string(cp));
    EXPECT_EQ(g.index, stbtt_FindGlyphIndex(&info, static_cast<int>(cp)));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, g.index, &advance, &bearing);
    EXPECT_EQ(g.advance, static_cast<float>(advance) * scale);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The outline has the value 128 and the field falls by 128 / kPadding per pixel, reaching 0 at
    // kPadding pixels outside. These arguments must match the ones used for baking.
    unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, g.index, FontAtlas::kPadding, 128,
                                           128.0f / FontAtlas::kPadding, &w, &h, &xoff, &yoff);
    // A glyph without an outline, such as the space, has no field; its box must be empty, but its
    // advance was still checked above.
    if (!sdf) {
      EXPECT_EQ(g.box.width, 0.0f);
      continue;
    }
    // The size checks are fatal because the row comparison below uses w and h to address the
    // atlas.
    ASSERT_EQ(g.box.width, static_cast<float>(w));
    ASSERT_EQ(g.box.height, static_cast<float>(h));
    EXPECT_EQ(g.box.x, static_cast<float>(xoff));
    // The glyph's rows in the atlas, from its upper edge (uvMax.y) down.
    const int x0 = static_cast<int>(g.uvMin.x * static_cast<float>(font->width()) + 0.5f);
    // Adding 0.5 rounds to the nearest pixel, so a product such as 36.9999 gives 37 and not 36.
    const int y0 = static_cast<int>(g.uvMax.y * static_cast<float>(font->height()) + 0.5f);
    // Compared row by row because stb packs its rows w bytes apart, while atlas rows are a full
    // atlas width apart.
    for (int row = 0; row < h; ++row)
      ASSERT_EQ(std::memcmp(sdf + row * w, font->pixels().data() + (y0 + row) * font->width() + x0,
                            static_cast<size_t>(w)),
                0)
          << "row " << row;
    stbtt_FreeSDF(sdf, nullptr);
  }
  // Guards the loop above, which would also pass if nearly every character fell back to the
  // question mark.
  ASSERT_GT(glyphs.size(), 180u);

  int kerned = 0;
  for (const FontAtlas::Glyph* l : glyphs)
    for (const FontAtlas::Glyph* r : glyphs) {
      // Kerning depends on the order, so each pair is looked up both ways round.
      const float expected =
          static_cast<float>(stbtt_GetGlyphKernAdvance(&info, l->index, r->index)) * scale;
      kerned += expected != 0.0f;
      ASSERT_EQ(font->Kerning(*l, *r), expected) << l->codepoint << " " << r->codepoint;
    }
  // Without a nonzero pair, the comparison would also pass for an atlas that had lost its kerning.
  EXPECT_GT(kerned, 0) << "the face has kerning pairs";
}

TEST(BakedFont, CutShortOrForeignDataIsRefused) {
  const std::vector<uint8_t> whole(kBakedUiFont, kBakedUiFont + kBakedUiFontSize);
  std::string error;
  // The undamaged data must load first, so that the refusals below can be put down to the damage.
  ASSERT_NE(FontAtlas::FromBaked(whole.data(), whole.size(), error), nullptr) << error;
  struct Case {
    const char* what;
    size_t size;
    // SIZE_MAX stands for none, since it is never below the size of the data.
    size_t flip;  // a byte to change, or none
  } cases[] = {
      {"empty", 0, SIZE_MAX},
      {"the header only", 12, SIZE_MAX},
      {"inside the glyphs", 200, SIZE_MAX},
      {"one pixel short", whole.size() - 1, SIZE_MAX},
      {"another magic", whole.size(), 0},
      {"another version", whole.size(), 4},
      {"a glyph count beyond the data", whole.size(), 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cut to exactly c.size bytes; for the empty case data() may be null, so the size has to be
    // checked before anything is read.
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
    // XOR with a nonzero mask changes the byte whatever its value was.
    if (c.flip < bytes.size()) bytes[c.flip] ^= 0x40;
    // Cleared so that a reason left by the previous case cannot satisfy the check below.
    error.clear();
    EXPECT_EQ(FontAtlas::FromBaked(bytes.data(), bytes.size(), error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}
