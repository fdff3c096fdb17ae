// Bakes the UI font's signed-distance atlas at build time: reads a TrueType face with
// stb_truetype, rasterises the distances of every character the UI can show, packs them into one
// atlas, works out the kerning of every pair, and writes it all as a C++ source holding the
// bytes the game reads at start (platform/ui/font.h, FontAtlas::FromBaked). The game then needs
// no font file and no rasteriser at run time.
//   innerline_bake_font_atlas FONT.ttf OUT.cpp
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The atlas's layout; FontAtlas (src/platform/ui/font.h) reads what this writes.
constexpr float kBasePixels = 48.0f;  // em height in atlas pixels
constexpr int kPadding = 6;           // atlas pixels of distance around each glyph
constexpr int kAtlasWidth = 512;
constexpr uint32_t kMagic = 0x41464C49;  // "ILFA"
constexpr uint32_t kVersion = 2;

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

struct Glyph {
  uint32_t codepoint = 0;
  int32_t index = 0;
  float advance = 0.0f;
  float box[4] = {0, 0, 0, 0};  // x, y, w, h: atlas pixels from the pen on the baseline, y up
  float uv[4] = {0, 0, 0, 0};   // uvMin x, y (lower-left corner), uvMax x, y
};

/// Little-endian bytes, as the reader expects on every platform the game builds for.
class Writer {
 public:
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    U32(u);
  }
  std::vector<uint8_t> bytes;
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "bake_font_atlas: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: innerline_bake_font_atlas FONT.ttf OUT.cpp");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string(argv[1]) + ": cannot be read");
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  stbtt_fontinfo info{};
  const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
  if (offset < 0 || !stbtt_InitFont(&info, bytes, offset))
    return Fail(std::string(argv[1]) + ": not a TrueType font");
  const float scale = stbtt_ScaleForPixelHeight(&info, kBasePixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);

  // Rasterise every glyph's distances, then pack them in rows (shelves) of the atlas.
  struct Bitmap {
    unsigned char* pixels;
    int w, h, x, y;
  };
  std::vector<Glyph> glyphs;
  std::vector<Bitmap> bitmaps;
  int penX = 1, penY = 1, rowHeight = 0;
  for (uint32_t cp : Repertoire()) {
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    if (index == 0 && cp != 0xFFFDu && cp != '?') continue;  // the face lacks it
    Glyph g;
    g.codepoint = cp;
    g.index = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, index, kPadding, 128, 128.0f / kPadding,
                                           &w, &h, &xoff, &yoff);
    if (sdf) {
      if (penX + w + 1 > kAtlasWidth) {
        penX = 1;
        penY += rowHeight + 1;
        rowHeight = 0;
      }
      bitmaps.push_back({sdf, w, h, penX, penY});
      g.box[0] = static_cast<float>(xoff);
      g.box[1] = static_cast<float>(-(yoff + h));
      g.box[2] = static_cast<float>(w);
      g.box[3] = static_cast<float>(h);
      g.uv[0] = static_cast<float>(penX);  // pixels for now
      g.uv[1] = static_cast<float>(penY + h);
      g.uv[2] = static_cast<float>(penX + w);
      g.uv[3] = static_cast<float>(penY);
      penX += w + 1;
      rowHeight = std::max(rowHeight, h);
    }
    glyphs.push_back(g);
  }
  int height = 64;
  while (height < penY + rowHeight + 1) height *= 2;
  std::vector<uint8_t> pixels(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(height), 0);
  for (const Bitmap& b : bitmaps) {
    for (int row = 0; row < b.h; ++row)
      std::copy_n(b.pixels + row * b.w, b.w, pixels.begin() + (b.y + row) * kAtlasWidth + b.x);
    stbtt_FreeSDF(b.pixels, nullptr);
  }
  for (Glyph& g : glyphs) {
    g.uv[0] /= kAtlasWidth;
    g.uv[1] /= static_cast<float>(height);
    g.uv[2] /= kAtlasWidth;
    g.uv[3] /= static_cast<float>(height);
  }
  std::sort(glyphs.begin(), glyphs.end(),
            [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });

  // The kerning of every ordered pair of the atlas's glyphs that has one, by glyph index.
  struct Kern {
    int32_t left, right;
    float value;
  };
  std::vector<Kern> kerns;
  for (const Glyph& l : glyphs)
    for (const Glyph& r : glyphs) {
      const int k = stbtt_GetGlyphKernAdvance(&info, l.index, r.index);
      if (k != 0) kerns.push_back({l.index, r.index, static_cast<float>(k) * scale});
    }
  std::sort(kerns.begin(), kerns.end(), [](const Kern& a, const Kern& b) {
    return a.left != b.left ? a.left < b.left : a.right < b.right;
  });
  kerns.erase(std::unique(kerns.begin(), kerns.end(),
                          [](const Kern& a, const Kern& b) {
                            return a.left == b.left && a.right == b.right;
                          }),
              kerns.end());

  Writer w;
  w.U32(kMagic);
  w.U32(kVersion);
  w.U32(kAtlasWidth);
  w.U32(static_cast<uint32_t>(height));
  w.F32(static_cast<float>(ascent) * scale);
  w.F32(static_cast<float>(descent) * scale);
  w.F32(static_cast<float>(gap) * scale);
  w.U32(static_cast<uint32_t>(glyphs.size()));
  for (const Glyph& g : glyphs) {
    w.U32(g.codepoint);
    w.I32(g.index);
    w.F32(g.advance);
    for (float v : g.box) w.F32(v);
    for (float v : g.uv) w.F32(v);
  }
  w.U32(static_cast<uint32_t>(kerns.size()));
  for (const Kern& k : kerns) {
    w.I32(k.left);
    w.I32(k.right);
    w.F32(k.value);
  }
  // Each row as differences from the pixel to its left: the fields' even slopes become runs of
  // equal bytes, which the page's compression packs much tighter.
  for (int y = 0; y < height; ++y) {
    uint8_t left = 0;
    for (int x = 0; x < kAtlasWidth; ++x) {
      const uint8_t v = pixels[static_cast<size_t>(y) * kAtlasWidth + static_cast<size_t>(x)];
      w.bytes.push_back(static_cast<uint8_t>(v - left));
      left = v;
    }
  }

  std::ostringstream out;
  out << "// Generated by tools/font_atlas/bake_font_atlas.cpp from " << argv[1]
      << "; do not edit.\n#include <cstddef>\n#include <cstdint>\n\n"
      << "extern const uint8_t kBakedUiFont[];\nextern const size_t kBakedUiFontSize;\n"
      << "alignas(4) const uint8_t kBakedUiFont[] = {";
  for (size_t i = 0; i < w.bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n";
    out << static_cast<int>(w.bytes[i]) << ",";
  }
  out << "\n};\nconst size_t kBakedUiFontSize = " << w.bytes.size() << ";\n";
  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  if (!file.good()) return Fail(std::string(argv[2]) + ": cannot be written");
  return 0;
}
