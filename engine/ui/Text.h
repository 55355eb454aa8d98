#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace engine {

// Approximate metrics of the UI font (DejaVu Sans, which the desktop renderer draws):
// advance widths per character in ems, CJK and full-width forms one em wide.
struct TextMetrics {
  static constexpr float kLineHeight = 1.164f;  // ems, ascent plus descent
  // The bold face is wider: about 14% for capitals and digits, so 16% keeps bold text inside.
  static constexpr float kBoldWidth = 1.16f;
  static float Advance(uint32_t codepoint);
  // Widest line of `text` at `fontSize`, lines split at '\n'.
  static float Width(std::string_view text, float fontSize, bool bold = false);
  static int LineCount(std::string_view text);
  static float LineHeight(float fontSize) { return fontSize * kLineHeight; }

  // `text` set the way the renderer sets it in a box `wrapWidth` wide: lines split at '\n' and
  // wrapped at spaces; a word wider than the box is broken inside (0: no wrapping).
  struct Block {
    float width = 0;   // the widest line
    float height = 0;  // lines times the line height times `lineSpacing`
    int lines = 0;
    bool brokenWord = false;
  };
  static Block Wrap(std::string_view text, float fontSize, bool bold, float wrapWidth, float lineSpacing = 1);
};

// A label. Setting `text` through SetText keeps the string's storage when the new text fits,
// so labels that change every frame do not allocate.
class Text : public Graphic {
  ENGINE_COMPONENT(Text)
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  float lineSpacing = 1;
  bool bold = false;
  // Shows a secret (a recovery phrase, a key): the scene dump writes "(secret)" in its place.
  bool secret = false;

  Text();
  // Virtual so that a label with a size rule of its own applies it whenever its text is set.
  virtual void SetText(std::string_view t) { text.assign(t.data(), t.size()); }
  float preferredWidth() const { return TextMetrics::Width(text, static_cast<float>(fontSize), bold); }
  float preferredHeight() const;
  // The size drawn: fontSize, or with best fit the largest size within min..max that fits.
  int drawnFontSize() const { return static_cast<int>(DrawnPixelSize(1)); }
  // The same in whole screen pixels at `screenScale` screen pixels per unit of the box: with
  // best fit the largest whole size that fits the box on the screen, so that rounding to
  // pixels never makes a fitted text wider than its box.
  float DrawnPixelSize(float screenScale) const;
  // The text as drawn at `screenScale` screen pixels per unit of its box: the drawn size in whole
  // pixels, wrapped at the box's width in whole pixels. Sizes are in the box's units.
  TextMetrics::Block DrawnBlock(float screenScale) const;

  bool Emit(UIDraw& d) const override;
  void DumpFields(DumpWriter& w) const override;
};

}  // namespace engine
