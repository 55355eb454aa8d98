#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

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

// Next code point of UTF-8 text; malformed bytes count as one character each.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
  if (extra && i + static_cast<size_t>(extra) >= s.size()) {
    extra = 0;
    cp = c;
  }
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3Fu);
  i += 1 + static_cast<size_t>(extra);
  return cp;
}
}  // namespace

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

int TextMetrics::LineCount(std::string_view text) {
  if (text.empty()) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

float Text::preferredHeight() const {
  return TextMetrics::LineCount(text) * TextMetrics::LineHeight(static_cast<float>(fontSize)) * lineSpacing;
}

int Text::drawnFontSize() const {
  if (!resizeTextForBestFit) return fontSize;
  int lo = std::min(resizeTextMinSize, resizeTextMaxSize), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
  RectTransform* rt = rectTransform();
  if (!rt || text.empty()) return hi;
  Rect r = rt->rect();
  // Width and height grow linearly with the size, so the fit is a quotient.
  float perSizeW = TextMetrics::Width(text, 1.0f, bold);
  float perSizeH = TextMetrics::LineCount(text) * TextMetrics::kLineHeight * std::max(lineSpacing, 0.01f);
  float fit = static_cast<float>(hi);
  if (perSizeW > 0) fit = std::min(fit, r.width / perSizeW);
  if (perSizeH > 0) fit = std::min(fit, r.height / perSizeH);
  return std::clamp(static_cast<int>(std::floor(fit)), lo, hi);
}

bool Text::Emit(UIDraw& d) const {
  if (text.empty()) return false;
  d.kind = UIDraw::Kind::Text;
  d.text = &text;
  d.fontSize = static_cast<float>(drawnFontSize());
  d.alignment = alignment;
  d.bold = bold;
  return true;
}

void Text::DumpFields(DumpWriter& w) const {
  w.Field("text", secret ? std::string_view("(secret)") : std::string_view(text));
}

}  // namespace engine
