#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Utf8.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Text, Graphic) {
  fields.Add("text", &Text::text)
      .Add("fontSize", &Text::fontSize)
      .Add("alignment", &Text::alignment)
      .Add("resizeTextForBestFit", &Text::resizeTextForBestFit)
      .Add("resizeTextMinSize", &Text::resizeTextMinSize)
      .Add("resizeTextMaxSize", &Text::resizeTextMaxSize)
      .Add("lineSpacing", &Text::lineSpacing)
      .Add("bold", &Text::bold)
      .Add("secret", &Text::secret);
}

Text::Text() { text.reserve(32); }

namespace {
// Advances of the printable ASCII range (32..126) in thousandths of an em.
constexpr uint16_t kAscii[95] = {
    318,  400, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,  // ' '../
    636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,  // 0..?
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,  // @..O
    603,  787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,  // P.._
    500,  613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,  // `..o
    635,  635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};      // p..~

// Next code point of UTF-8 text; a malformed byte counts as the U+FFFD the renderer draws for it.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  if (static_cast<unsigned char>(s[i]) < 0x80) return static_cast<unsigned char>(s[i++]);
  int32_t cp = DecodeUtf8(s, i);
  return cp < 0 ? 0xFFFDu : static_cast<uint32_t>(cp);
}
}  // namespace

// The result is in ems, to be multiplied by the font size. Control characters, tabs included, take
// no width, and anything outside the table and the wide ranges counts as 0.6.
float TextMetrics::Advance(uint32_t cp) {
  if (cp >= 32 && cp <= 126) return kAscii[cp - 32] / 1000.0f;
  if (cp < 32) return 0;
  // CJK, kana, hangul, full-width forms and symbols drawn full width.
  if ((cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) ||
      (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFD))
    return 1.0f;
  return 0.6f;
}

float TextMetrics::Width(std::string_view text, float fontSize, bool bold) {
  float widest = 0, line = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
    } else {
      line += Advance(cp);
    }
  }
  return std::max(widest, line) * fontSize * (bold ? kBoldWidth : 1.0f);
}

// A trailing line break opens one more line, as it does in Wrap: "a\n" has two.
int TextMetrics::LineCount(std::string_view text) {
  if (text.empty()) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TextMetrics::Block TextMetrics::Wrap(std::string_view text, float fontSize, bool bold, float wrapWidth,
                                     float lineSpacing) {
  Block b;
  if (text.empty()) return b;
  const float k = fontSize * (bold ? kBoldWidth : 1.0f);
  const float space = Advance(' ') * k, slack = 0.01f;
  float line = 0;
  bool lineEmpty = true;
  auto endLine = [&] {
    b.width = std::max(b.width, line);
    ++b.lines;
    line = 0;
    lineEmpty = true;
  };
  auto addWord = [&](float w) {
    // The space before a word is added only when the word joins a line. At wrap width 100, a line
    // of 60, a space of 5 and a word of 40 make 105, so the line ends at 60 and the word starts
    // the next one.
    float joined = lineEmpty ? w : line + space + w;
    if (wrapWidth > 0 && !lineEmpty && joined > wrapWidth + slack) {
      endLine();
      joined = w;
    }
    line = joined;
    lineEmpty = false;
    if (wrapWidth > 0 && line > wrapWidth + slack) {
      // One word wider than the box: the renderer breaks it inside.
      b.brokenWord = true;
      // A word 250 wide in a box of 100 makes ceil(2.49) = 3 pieces: two more lines, with 50 left
      // on the current one. Taking off the slack keeps rounding from adding a piece.
      int pieces = static_cast<int>(std::ceil(line / wrapWidth - slack));
      b.lines += pieces - 1;
      b.width = std::max(b.width, wrapWidth);
      line = line - static_cast<float>(pieces - 1) * wrapWidth;
    }
  };
  float word = 0;
  bool inWord = false;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodePoint(text, i);
    if (cp == ' ' || cp == '\n') {
      // The first space after a word only ends it, since addWord supplies that space later.
      // Further spaces widen the line, and spaces at its start are dropped.
      if (inWord)
        addWord(word);
      else if (cp == ' ')
        line += lineEmpty ? 0 : space;  // runs of spaces
      word = 0;
      inWord = false;
      if (cp == '\n') endLine();
    } else {
      word += Advance(cp) * k;
      inWord = true;
    }
  }
  // The last word and line have no separator after them, so both are closed here.
  if (inWord) addWord(word);
  endLine();
  b.height = static_cast<float>(b.lines) * LineHeight(fontSize) * lineSpacing;
  return b;
}

// Counts only explicit line breaks at the set font size; wrapping and best fit play no part.
float Text::preferredHeight() const {
  return TextMetrics::LineCount(text) * TextMetrics::LineHeight(static_cast<float>(fontSize)) * lineSpacing;
}

float Text::DrawnPixelSize(float scale) const {
  auto px = [&](int size) { return std::max(1.0f, std::round(static_cast<float>(size) * scale)); };
  if (!resizeTextForBestFit) return px(fontSize);
  // Ordering the limits accepts a minimum above the maximum and meets std::clamp's need for low <=
  // high.
  int lo = std::min(resizeTextMinSize, resizeTextMaxSize), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
  RectTransform* rt = rectTransform();
  if (!rt || text.empty()) return px(hi);
  Rect r = rt->rect();
  // Width and height grow linearly with the size, so the fit is a quotient.
  float perSizeW = TextMetrics::Width(text, 1.0f, bold);
  // The floor on the spacing keeps this divisor positive when lineSpacing is zero or negative.
  float perSizeH = TextMetrics::LineCount(text) * TextMetrics::kLineHeight * std::max(lineSpacing, 0.01f);
  float fit = px(hi);
  // The fit is for unwrapped lines: text 10 em wide in a box 200 wide at scale 2 allows 40 pixels.
  // The lower limit still wins at the end, so text may overflow a small box.
  if (perSizeW > 0) fit = std::min(fit, r.width * scale / perSizeW);
  if (perSizeH > 0) fit = std::min(fit, r.height * scale / perSizeH);
  // A hair of slack, so that an exact fit is not lost to rounding.
  return std::clamp(std::floor(fit + 1e-4f), px(lo), px(hi));
}

TextMetrics::Block Text::DrawnBlock(float screenScale) const {
  RectTransform* rt = rectTransform();
  if (!rt || screenScale <= 0) return {};
  // As the renderer draws: the size rounded to whole screen pixels, the wrap width rounded up.
  float px = DrawnPixelSize(screenScale);
  float wrap = std::ceil(rt->rect().width * screenScale);
  // A wrap width below one pixel is passed as 0, which turns wrapping off.
  TextMetrics::Block b = TextMetrics::Wrap(text, px, bold, wrap >= 1 ? wrap : 0, lineSpacing);
  // Back from screen pixels to the rectangle's units.
  b.width /= screenScale;
  b.height /= screenScale;
  return b;
}

bool Text::Emit(UIDraw& d) const {
  if (text.empty()) return false;
  d.kind = UIDraw::Kind::Text;
  // Points at the member itself, so this component must outlive the draw command.
  d.text = &text;
  // Best fit is decided in whole screen pixels; the UI system scales the size to the screen.
  RectTransform* rt = rectTransform();
  float h = rt ? rt->rect().height : 0;
  if (resizeTextForBestFit && h > 0 && d.height > 0) {
    // A rectangle 50 high drawn 100 high has scale 2; a fit of 41 pixels is then handed on as
    // 20.5, which the same scaling brings back to 41.
    float scale = d.height / h;
    d.fontSize = DrawnPixelSize(scale) / scale;
  } else {
    d.fontSize = static_cast<float>(drawnFontSize());
  }
  d.alignment = alignment;
  d.bold = bold;
  return true;
}

void Text::DumpFields(DumpWriter& w) const {
  w.Field("text", secret ? std::string_view("(secret)") : std::string_view(text));
}

}  // namespace engine
