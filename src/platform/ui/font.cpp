/*
 * Turns the compiled-in atlas bytes into a FontAtlas and lays UTF-8 text out as quads that sample
 * it. FromBaked parses the header, glyphs, kerning pairs and pixels in that fixed order, and
 * Default runs it once on the built-in data and keeps the result. LayoutText decodes the text to
 * codepoints, breaks them into lines, then walks a pen along each line. Measuring and drawing both
 * step by Advance, so a line's width matches where its glyphs land. Lookups are binary searches
 * that rely on the baked tables already being sorted, since loading does not sort them.
 */
#include "platform/ui/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"

// The UI font's atlas, baked at build time from the TrueType face
// (tools/font_atlas/bake_font_atlas.cpp) and compiled into the program.
extern const uint8_t kBakedUiFont[];
extern const size_t kBakedUiFontSize;

namespace {

// Read as a little-endian number, so the data must start with the bytes I, L, F, A in that order.
constexpr uint32_t kMagic = 0x41464C49;  // "ILFA"
constexpr uint32_t kVersion = 2;

/// Little-endian fields of the baked atlas, read in order; false once past the end.
class Reader {
 public:
  // Keeps only the pointer, so the data must outlive the reader.
  Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  // A failed read leaves `v` as it was and does not advance. Every field is 4 bytes, so once one
  // read fails the later ones fail too, and a caller may read several fields before checking ok()
  // once.
  bool U32(uint32_t& v) {
    if (mSize - mAt < 4 || mAt > mSize) return Fail();
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(mData[mAt + i]) << (8 * i);
    mAt += 4;
    return true;
  }
  bool I32(int& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    // Goes through int32_t so that the bit pattern 0xFFFFFFFF becomes -1.
    v = static_cast<int>(static_cast<int32_t>(u));
    return true;
  }
  bool F32(float& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    // Copies the bits unchanged; a cast would convert the integer's value instead.
    std::memcpy(&v, &u, sizeof v);
    return true;
  }
  size_t left() const { return mSize - mAt; }
  const uint8_t* here() const { return mData + mAt; }
  bool ok() const { return mOk; }

 private:
  bool Fail() {
    mOk = false;
    return false;
  }
  const uint8_t* mData;
  size_t mSize;
  size_t mAt = 0;
  bool mOk = true;
};

}  // namespace

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

// Builds into a private atlas that is returned only after every check passes, so a caller never
// gets a half-read one. The read order is the file format: a change here needs the same change in
// the baking tool and a new kVersion.
std::unique_ptr<FontAtlas> FontAtlas::FromBaked(const uint8_t* data, size_t size,
                                                std::string& error) {
  Reader r(data, size);
  uint32_t magic = 0, version = 0, width = 0, height = 0, glyphs = 0, kerns = 0;
  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  r.U32(magic);
  r.U32(version);
  if (!r.ok() || magic != kMagic || version != kVersion) {
    error = "not a baked font atlas of version " + std::to_string(kVersion);
    return nullptr;
  }
  r.U32(width);
  r.U32(height);
  r.F32(atlas->mAscent);
  r.F32(atlas->mDescent);
  r.F32(atlas->mLineGap);
  r.U32(glyphs);
  // Each glyph takes 44 bytes, each kerning pair 12: counts beyond the data are refused
  // before anything is reserved for them.
  if (!r.ok() || glyphs == 0 || glyphs > r.left() / 44) {
    error = "the baked font atlas is cut short in its glyphs";
    return nullptr;
  }
  atlas->mGlyphs.resize(glyphs);
  // The count check above guarantees these reads: 11 fields of 4 bytes make the 44 bytes per
  // glyph.
  for (Glyph& g : atlas->mGlyphs) {
    r.U32(g.codepoint);
    r.I32(g.index);
    r.F32(g.advance);
    r.F32(g.box.x);
    r.F32(g.box.y);
    r.F32(g.box.width);
    r.F32(g.box.height);
    r.F32(g.uvMin.x);
    r.F32(g.uvMin.y);
    r.F32(g.uvMax.x);
    r.F32(g.uvMax.y);
  }
  r.U32(kerns);
  if (!r.ok() || kerns > r.left() / 12) {
    error = "the baked font atlas is cut short in its kerning";
    return nullptr;
  }
  atlas->mKerns.resize(kerns);
  for (Kern& k : atlas->mKerns) {
    r.I32(k.left);
    r.I32(k.right);
    r.F32(k.value);
  }
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The pixels must fill exactly the rest of the data, one byte each; spare bytes are refused just
  // as missing ones are.
  if (!r.ok() || width == 0 || height == 0 || r.left() != pixels) {
    error = "the baked font atlas's pixels do not match its size";
    return nullptr;
  }
  atlas->mWidth = static_cast<int>(width);
  atlas->mHeight = static_cast<int>(height);
  // Rows are stored as differences from the pixel to the left.
  atlas->mPixels.assign(r.here(), r.here() + pixels);
  for (size_t row = 0; row < height; ++row) {
    uint8_t left = 0;
    for (size_t x = 0; x < width; ++x) {
      uint8_t& p = atlas->mPixels[row * width + x];
      // The sum wraps modulo 256 on purpose: with 250 to the left, a stored 10 gives 260, which is
      // kept as 4. `left` restarts at 0 on each row, so rows decode independently.
      p = static_cast<uint8_t>(p + left);
      left = p;
    }
  }
  const auto fallback = std::find_if(atlas->mGlyphs.begin(), atlas->mGlyphs.end(),
                                     [](const Glyph& g) { return g.codepoint == '?'; });
  // Without a '?' the first glyph stands in. Index 0 is valid because an atlas with no glyphs was
  // refused above, which is what lets Find return a reference unconditionally.
  atlas->mFallback =
      fallback == atlas->mGlyphs.end() ? 0 : static_cast<size_t>(fallback - atlas->mGlyphs.begin());
  return atlas;
}

const FontAtlas* FontAtlas::Default(Log* log) {
  static std::unique_ptr<FontAtlas> font;
  static bool tried = false;
  // `tried` is set before loading, so a failure is neither retried nor logged again; later calls
  // just return nullptr.
  if (!tried) {
    tried = true;
    std::string error;
    font = FromBaked(kBakedUiFont, kBakedUiFontSize, error);
    if (!font && log) log->Error("UI: the game's font: " + error + "; texts are not drawn");
  }
  return font.get();
}

const FontAtlas::Glyph& FontAtlas::Find(uint32_t codepoint) const {
  auto it = std::lower_bound(mGlyphs.begin(), mGlyphs.end(), codepoint,
                             [](const Glyph& g, uint32_t cp) { return g.codepoint < cp; });
  if (it != mGlyphs.end() && it->codepoint == codepoint) return *it;
  return mGlyphs[mFallback];
}

// Pairs are keyed by the face's glyph indexes, not by codepoints, and their order matters: (left,
// right) and (right, left) are separate entries.
float FontAtlas::Kerning(const Glyph& left, const Glyph& right) const {
  const auto it = std::lower_bound(mKerns.begin(), mKerns.end(), std::pair(left.index, right.index),
                                   [](const Kern& k, const std::pair<int, int>& pair) {
                                     return std::pair(k.left, k.right) < pair;
                                   });
  if (it != mKerns.end() && it->left == left.index && it->right == right.index) return it->value;
  return 0.0f;
}

// ---- UTF-8 and layout -----------------------------------------------------------------------

void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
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
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
      // 0xE9.
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    out.push_back(ok ? cp : 0xFFFDu);
    // A malformed sequence skips one byte only, so decoding picks up again at the next possible
    // lead byte. C0 80 is overlong and thus yields two U+FFFD.
    i += ok ? static_cast<size_t>(length) : 1;
  }
}

namespace {

struct Line {
  size_t begin, end;  // codepoint range, end exclusive
  float width;        // canvas units
};

// The step from glyph `i` to the next pen position in canvas units, kerning included; a line break
// or the end of the text has nothing to kern against.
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
  // Runs one step past the end so the last line is closed by the same branch as "\n". Empty text
  // therefore still gives one empty line, and LayoutText can count on at least one.
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      lines.push_back({begin, i, width});
      begin = i + 1;
      width = 0.0f;
      lastSpace = SIZE_MAX;
      continue;
    }
    const float a = Advance(font, cps, i, k);
    // With 10-unit glyphs and maxWidth 35, "ab cd" reaches 30 after the space; 'c' would make 40,
    // so "ab" is closed with width 20 and 'c' starts the next line. A word with no space before it
    // on its line is left whole and overflows.
    if (wrap && cps[i] != ' ' && width + a > maxWidth && lastSpace != SIZE_MAX) {
      lines.push_back({begin, lastSpace, widthAtSpace});
      begin = lastSpace + 1;
      width = 0.0f;
      // Measures again the part of the word already passed, which now opens the new line.
      for (size_t j = begin; j < i; ++j) width += Advance(font, cps, j, k);
      lastSpace = SIZE_MAX;
    }
    if (cps[i] == ' ') {
      lastSpace = i;
      // Taken before the space is added, so the space at the break does not count when the line is
      // centred or right-aligned.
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
  // Only the steps between lines use the line height; the block itself runs from the first line's
  // ascent to the last line's descent.
  const float blockHeight = em * k + static_cast<float>(lines.size() - 1) * lineHeight;
  // Depends on TextAnchor's order, three columns per row: MiddleRight is 5, giving row 1 and
  // column 2.
  const int row = static_cast<int>(style.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  const int column = static_cast<int>(style.alignment) % 3;
  // For the middle row, a box at y 0 of height 100 with a block of 40 gives top 70, leaving 30
  // above and below. Text taller than the box spills out rather than being clipped.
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
      // Spaces have an empty box: they add no quad but still move the pen below.
      if (g.box.width > 0.0f)
        out.push_back({{x + g.box.x * k, baseline + g.box.y * k, g.box.width * k, g.box.height * k},
                       g.uvMin,
                       g.uvMax});
      x += Advance(font, cps, i, k);
    }
    baseline -= lineHeight;
  }
}
