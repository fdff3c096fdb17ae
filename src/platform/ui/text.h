// Text: UTF-8 text drawn in the object's rectangle from the font's distance-field atlas, with
// "\n" line breaks, alignment, size and colour. It can show a view-model property through a
// format such as "LEVEL {0}".
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/binding/property_binding.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

class ReadContext;

/// "upperLeft", "upperCenter", ..., "lowerRight".
void ReadValue(const nlohmann::json& j, TextAnchor& out, ReadContext& ctx);

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  /// The text shown; replaced by the binding's formatted value while bound.
  const std::string& text() const { return mText; }
  void SetText(std::string text);

  float fontSize = 36.0f;  // em height, canvas units
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = false;
  /// Binding path of a property to show (any kind); empty: none.
  std::string bind;
  /// How the bound value is shown: every "{0}" is replaced by the value; empty shows the value.
  std::string format;

  /// The format applied to `value`.
  static std::string Format(const std::string& format, const BindingValue& value);

  /// The glyph quads in the object's space, as of the last layout (for tests and tools).
  const std::vector<GlyphQuad>& glyphs() const { return mGlyphs; }

  void Submit(const UiNode& node, UiDrawList& out) override;

  static void DescribeFields(FieldTable<Text>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string mText;
  std::vector<GlyphQuad> mGlyphs;
  // What the glyphs were laid out for; a change of any lays them out again.
  bool mDirty = true;
  Rect mLaidOutRect;
  TextStyle mLaidOutStyle;
  PropertyBinding mBinding;
};
