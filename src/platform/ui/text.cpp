/*
 * Shows a string as textured quads, one per laid-out glyph, and keeps them between frames. Text
 * arrives through SetText, called directly or by the binding that lives from OnEnable to
 * OnDisable, and only marks the layout stale. Submit then lays out again if the text, rectangle or
 * style changed, and appends the cached quads to the draw list.
 */
#include "platform/ui/text.h"

#include <array>

#include "platform/scene/loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"

namespace {
// The order is TextAnchor's own: ReadValue casts the index, so "lowerLeft" at 6 becomes TextAnchor
// value 6.
constexpr std::array<const char*, 9> kAnchors = {"upperLeft",  "upperCenter",  "upperRight",
                                                 "middleLeft", "middleCenter", "middleRight",
                                                 "lowerLeft",  "lowerCenter",  "lowerRight"};

bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.fontSize == b.fontSize && a.lineSpacing == b.lineSpacing && a.alignment == b.alignment &&
         a.wrap == b.wrap;
}
}  // namespace

void ReadValue(const nlohmann::json& j, TextAnchor& out, ReadContext& ctx) {
  if (j.is_string()) {
    for (size_t i = 0; i < kAnchors.size(); ++i) {
      if (j.get<std::string>() == kAnchors[i]) {
        out = static_cast<TextAnchor>(i);
        return;
      }
    }
  }
  ctx.Expected(
      "one of upperLeft, upperCenter, upperRight, middleLeft, middleCenter, "
      "middleRight, lowerLeft, lowerCenter, lowerRight",
      j);
}

void Text::SetText(std::string text) {
  if (text == mText) return;
  mText = std::move(text);
  mDirty = true;
}

std::string Text::Format(const std::string& format, const BindingValue& value) {
  const std::string shown = ToText(value);
  if (format.empty()) return shown;
  std::string out;
  for (size_t i = 0; i < format.size();) {
    // At the end of the string compare takes fewer than three characters, so a trailing "{0" is
    // copied as it stands. The inserted value is not scanned again.
    if (format.compare(i, 3, "{0}") == 0) {
      out += shown;
      i += 3;
    } else {
      out += format[i++];
    }
  }
  return out;
}

void Text::OnEnable() {
  mBinding.Bind(*this, bind, {},
                [this](const ObservableBase& o) { SetText(Format(format, o.Get())); });
}

void Text::OnDisable() {
  mBinding.Unbind();
}

void Text::Submit(const UiNode& node, UiDrawList& out) {
  const FontAtlas* font = FontAtlas::Default(&gameObject()->host().log());
  // Leaves mDirty set, so the layout is still due once a font is there.
  if (!font) return;
  const TextStyle style{fontSize, lineSpacing, alignment, wrap};
  // Colour is not compared because it is applied to the quads below; a fade costs no new layout.
  if (mDirty || !(node.localRect == mLaidOutRect) || !SameStyle(style, mLaidOutStyle)) {
    LayoutText(*font, mText, style, node.localRect, mGlyphs);
    mDirty = false;
    mLaidOutRect = node.localRect;
    mLaidOutStyle = style;
  }
  const Color c = DrawColor(node);
  if (c.a <= 0.0f) return;
  for (const GlyphQuad& g : mGlyphs) {
    Vector2 corners[4];
    ScreenCorners(node, g.rect, corners);
    out.AddQuad(corners, g.uvMin, g.uvMax, c, UiFill::Glyph);
  }
}

void Text::DescribeFields(FieldTable<Text>& t) {
  DescribeBase(t);
  // Text goes through its setter to mark the layout stale; Submit notices changes to the plain
  // style fields itself.
  t.AddSetter("text", &Text::SetText)
      .Add("fontSize", &Text::fontSize)
      .Range(0, 1e4)
      .Add("lineSpacing", &Text::lineSpacing)
      .Range(-100, 100)
      .Add("alignment", &Text::alignment)
      .Add("wrap", &Text::wrap)
      .Add("bind", &Text::bind)
      .Add("format", &Text::format);
}
