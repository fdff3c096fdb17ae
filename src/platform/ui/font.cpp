#include "platform/ui/font.h"

#include <algorithm>
#include <cmath>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/ui/stb.h"

#ifndef INNERLINE_FONT_FILE
#define INNERLINE_FONT_FILE "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"
#endif

struct FontAtlas::Face {
  std::string data;
  stbtt_fontinfo info{};
  float scale = 1.0f;  // font units to atlas pixels
};

namespace {

/// Every character the atlas holds: printable ASCII, Latin-1 and a few typographic marks.
std::vector<uint32_t> Repertoire() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u,
                     0x20ACu, 0x2190u, 0x2192u, 0xFFFDu})
    cps.push_back(c);
  return cps;
}

}  // namespace

FontAtlas::FontAtlas() : mFace(std::make_unique<Face>()) {}
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::Build(const std::filesystem::path& path, std::string& error) {
  std::string why;
  auto data = ReadWholeFile(path, &why);
  if (!data) {
    error = path.string() + ": " + why;
    return nullptr;
  }
  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  Face& face = *atlas->mFace;
  face.data = std::move(*data);
  const auto* bytes = reinterpret_cast<const unsigned char*>(face.data.data());
  const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
  if (offset < 0 || !stbtt_InitFont(&face.info, bytes, offset)) {
    error = path.string() + ": not a TrueType font";
    return nullptr;
  }
  face.scale = stbtt_ScaleForPixelHeight(&face.info, kBasePixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
  atlas->mAscent = static_cast<float>(ascent) * face.scale;
  atlas->mDescent = static_cast<float>(descent) * face.scale;
  atlas->mLineGap = static_cast<float>(gap) * face.scale;

  // Rasterise every glyph's distances, then pack them in rows (shelves) of a 512-wide atlas.
  struct Bitmap {
    unsigned char* pixels;
    int w, h, x, y;
  };
  constexpr int kAtlasWidth = 512;
  const std::vector<uint32_t> cps = Repertoire();
  std::vector<Bitmap> bitmaps;
  int penX = 1, penY = 1, rowHeight = 0;
  for (uint32_t cp : cps) {
    const int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(cp));
    if (index == 0 && cp != 0xFFFDu && cp != '?') continue;  // the face lacks it
    Glyph g;
    g.codepoint = cp;
    g.index = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * face.scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&face.info, face.scale, index, kPadding, 128,
                                           128.0f / kPadding, &w, &h, &xoff, &yoff);
    if (sdf) {
      if (penX + w + 1 > kAtlasWidth) {
        penX = 1;
        penY += rowHeight + 1;
        rowHeight = 0;
      }
      bitmaps.push_back({sdf, w, h, penX, penY});
      g.box = {static_cast<float>(xoff), static_cast<float>(-(yoff + h)), static_cast<float>(w),
               static_cast<float>(h)};
      g.uvMin = {static_cast<float>(penX), static_cast<float>(penY + h)};  // pixels for now
      g.uvMax = {static_cast<float>(penX + w), static_cast<float>(penY)};
      penX += w + 1;
      rowHeight = std::max(rowHeight, h);
    }
    atlas->mGlyphs.push_back(g);
  }
  int height = 64;
  while (height < penY + rowHeight + 1) height *= 2;
  atlas->mWidth = kAtlasWidth;
  atlas->mHeight = height;
  atlas->mPixels.assign(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(height), 0);
  for (const Bitmap& b : bitmaps) {
    for (int row = 0; row < b.h; ++row)
      std::copy_n(b.pixels + row * b.w, b.w,
                  atlas->mPixels.begin() + (b.y + row) * kAtlasWidth + b.x);
    stbtt_FreeSDF(b.pixels, nullptr);
  }
  for (Glyph& g : atlas->mGlyphs) {
    g.uvMin = {g.uvMin.x / kAtlasWidth, g.uvMin.y / static_cast<float>(height)};
    g.uvMax = {g.uvMax.x / kAtlasWidth, g.uvMax.y / static_cast<float>(height)};
  }
  std::sort(atlas->mGlyphs.begin(), atlas->mGlyphs.end(),
            [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
  for (size_t i = 0; i < atlas->mGlyphs.size(); ++i)
    if (atlas->mGlyphs[i].codepoint == '?') atlas->mFallback = i;
  return atlas;
}

const FontAtlas* FontAtlas::Default(Log* log) {
  static std::unique_ptr<FontAtlas> font;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string error;
    font = Build(INNERLINE_FONT_FILE, error);
    if (!font && log)
      log->Error("UI: the font " + error +
                 " (it comes from the fonts-quicksand package; scripts/setup installs it); "
                 "texts are not drawn");
  }
  return font.get();
}

const FontAtlas::Glyph& FontAtlas::Find(uint32_t codepoint) const {
  auto it = std::lower_bound(mGlyphs.begin(), mGlyphs.end(), codepoint,
                             [](const Glyph& g, uint32_t cp) { return g.codepoint < cp; });
  if (it != mGlyphs.end() && it->codepoint == codepoint) return *it;
  return mGlyphs[mFallback];
}

float FontAtlas::Kerning(const Glyph& left, const Glyph& right) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&mFace->info, left.index, right.index)) *
         mFace->scale;
}

// ---- UTF-8 and layout -----------------------------------------------------------------------

void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    const int length = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 0;
    uint32_t cp = length == 1   ? c
                  : length == 2 ? (c & 0x1Fu)
                  : length == 3 ? (c & 0x0Fu)
                                : (c & 0x07u);
    bool ok = length > 0 && i + static_cast<size_t>(length) <= n;
    for (int k = 1; ok && k < length; ++k) {
      const unsigned char cc = s[i + static_cast<size_t>(k)];
      ok = (cc >> 6) == 2;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    out.push_back(ok ? cp : 0xFFFDu);
    i += ok ? static_cast<size_t>(length) : 1;
  }
}

namespace {

struct Line {
  size_t begin, end;  // codepoint range, end exclusive
  float width;        // canvas units
};

float Advance(const FontAtlas& font, const std::vector<uint32_t>& cps, size_t i, float k) {
  const FontAtlas::Glyph& g = font.Find(cps[i]);
  float a = g.advance;
  if (i + 1 < cps.size() && cps[i + 1] != '\n') a += font.Kerning(g, font.Find(cps[i + 1]));
  return a * k;
}

/// Splits at "\n" and, when wrapping, before words that would cross `maxWidth`.
void BreakLines(const FontAtlas& font, const std::vector<uint32_t>& cps, float k, bool wrap,
                float maxWidth, std::vector<Line>& lines) {
  size_t begin = 0, lastSpace = SIZE_MAX;
  float width = 0.0f, widthAtSpace = 0.0f;
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      lines.push_back({begin, i, width});
      begin = i + 1;
      width = 0.0f;
      lastSpace = SIZE_MAX;
      continue;
    }
    const float a = Advance(font, cps, i, k);
    if (wrap && cps[i] != ' ' && width + a > maxWidth && lastSpace != SIZE_MAX) {
      lines.push_back({begin, lastSpace, widthAtSpace});
      begin = lastSpace + 1;
      width = 0.0f;
      for (size_t j = begin; j < i; ++j) width += Advance(font, cps, j, k);
      lastSpace = SIZE_MAX;
    }
    if (cps[i] == ' ') {
      lastSpace = i;
      widthAtSpace = width;
    }
    width += a;
  }
}

}  // namespace

void LayoutText(const FontAtlas& font, std::string_view text, const TextStyle& style,
                const Rect& box, std::vector<GlyphQuad>& out) {
  out.clear();
  std::vector<uint32_t> cps;
  DecodeUtf8(text, cps);
  const float em = font.ascent() - font.descent();
  const float k = style.fontSize / em;  // canvas units per atlas pixel
  std::vector<Line> lines;
  BreakLines(font, cps, k, style.wrap, box.width, lines);

  const float lineHeight = (em + font.lineGap()) * k * style.lineSpacing;
  const float blockHeight = em * k + static_cast<float>(lines.size() - 1) * lineHeight;
  const int row = static_cast<int>(style.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  const int column = static_cast<int>(style.alignment) % 3;
  const float top = row == 0   ? box.y + box.height
                    : row == 1 ? box.y + (box.height + blockHeight) * 0.5f
                               : box.y + blockHeight;
  float baseline = top - font.ascent() * k;
  for (const Line& line : lines) {
    float x = column == 0   ? box.x
              : column == 1 ? box.x + (box.width - line.width) * 0.5f
                            : box.x + box.width - line.width;
    for (size_t i = line.begin; i < line.end; ++i) {
      const FontAtlas::Glyph& g = font.Find(cps[i]);
      if (g.box.width > 0.0f)
        out.push_back({{x + g.box.x * k, baseline + g.box.y * k, g.box.width * k, g.box.height * k},
                       g.uvMin,
                       g.uvMax});
      x += Advance(font, cps, i, k);
    }
    baseline -= lineHeight;
  }
}
