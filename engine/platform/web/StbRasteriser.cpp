/*
 * Draws a string into an RGBA picture with stb_truetype, white everywhere with the glyphs'
 * coverage as alpha. Render decodes the text to code points, has Break split them into lines with
 * measured widths, sizes the picture from those and then rasterises glyph by glyph. Measuring and
 * drawing both step by Advance, so a line ends where its width says. The font files are read on
 * first use and kept for the rasteriser's life.
 */
#include "engine/platform/web/StbRasteriser.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine {

namespace {

// Regular, then bold: the same index selects the entry in faces and loaded.
const char* kFontFiles[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

// The info points into data rather than owning a copy, so data must stay unchanged for as long as
// the info is used.
struct Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

class StbRasteriser final : public TextRasteriser {
 public:
  bool Render(const std::string& utf8, int size, bool bold, int wrap, int align, Picture& out) override {
    std::vector<uint8_t>& rgba = out.rgba;
    int& w = out.width;
    int& h = out.height;
    Face* face = FaceOf(bold);
    if (!face) return false;
    const stbtt_fontinfo& f = face->info;
    // The size is that of the em square, not the height from ascent to descent, so a line is
    // usually taller than this number.
    float scale = stbtt_ScaleForMappingEmToPixels(&f, static_cast<float>(size));
    std::vector<int32_t> text;
    for (size_t i = 0; i < utf8.size();) {
      int32_t cp = DecodeUtf8(utf8, i);
      // Malformed bytes become the replacement character, and a tab becomes a space so that Break
      // can also split there.
      text.push_back(cp < 0 ? 0xFFFD : cp == '\t' ? ' ' : cp);
    }
    Layout layout = Break(f, scale, text, wrap);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f, &ascent, &descent, &gap);
    // The descent is negative below the baseline, so subtracting it adds to the height.
    int lineHeight = static_cast<int>(std::ceil(static_cast<float>(ascent - descent) * scale));
    int lineSkip = static_cast<int>(std::ceil(static_cast<float>(ascent - descent + gap) * scale));
    // Break returns at least one line, even for empty text, so there is a widest to read.
    float widest = *std::max_element(layout.widths.begin(), layout.widths.end());
    w = std::max(1, static_cast<int>(std::ceil(widest)));
    int n = static_cast<int>(layout.lines.size());
    // The line gap counts only between lines: three lines of height 20 and skip 22 make 20 + 2 *
    // 22 = 64 rows.
    h = lineHeight + lineSkip * (n - 1);
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * h, 0), glyph;
    for (int l = 0; l < n; ++l) {
      const auto& line = layout.lines[static_cast<size_t>(l)];
      float x = align == 0   ? 0
                : align == 1 ? (static_cast<float>(w) - layout.widths[static_cast<size_t>(l)]) * 0.5f
                             : static_cast<float>(w) - layout.widths[static_cast<size_t>(l)];
      x = std::floor(x);
      int baseline = l * lineSkip + static_cast<int>(std::round(static_cast<float>(ascent) * scale));
      for (size_t i = 0; i < line.size(); ++i) {
        int32_t cp = line[i];
        // The pen's fraction of a pixel goes into the glyph's shape: at 25.4 the glyph is
        // rasterised shifted by 0.4 and placed from column 25. The box and the bitmap must get the
        // same shift, or their sizes could differ.
        float shift = x - std::floor(x);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&f, cp, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
        int gw = x1 - x0, gh = y1 - y0;
        // A space has an empty box and only moves the pen.
        if (gw > 0 && gh > 0) {
          glyph.assign(static_cast<size_t>(gw) * gh, 0);
          stbtt_MakeCodepointBitmapSubpixel(&f, glyph.data(), gw, gh, gw, scale, scale, shift, 0, cp);
          int ox = static_cast<int>(std::floor(x)) + x0, oy = baseline + y0;
          for (int gy = 0; gy < gh; ++gy) {
            int py = oy + gy;
            // Glyphs may reach outside their advance or the line height; what falls beyond the
            // picture is dropped, as it would otherwise land in another row or outside the buffer.
            if (py < 0 || py >= h) continue;
            for (int gx = 0; gx < gw; ++gx) {
              int px = ox + gx;
              if (px < 0 || px >= w) continue;
              uint8_t& a = alpha[static_cast<size_t>(py) * w + px];
              // Neighbouring glyphs can share a pixel, so coverage adds up and stops at 255: 200 +
              // 100 would wrap to 44 in a byte.
              a = static_cast<uint8_t>(std::min(255, a + glyph[static_cast<size_t>(gy) * gw + gx]));
            }
          }
        }
        x += Advance(f, scale, cp, i + 1 < line.size() ? line[i + 1] : 0);
      }
    }
    rgba.assign(alpha.size() * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
    return true;
  }

 private:
  Face faces[2];
  bool loaded[2] = {false, false};

  Face* FaceOf(bool bold) {
    int f = bold ? 1 : 0;
    if (!loaded[f]) {
      // Set before the attempt, so a missing file is read for only once.
      loaded[f] = true;
      std::ifstream in(kFontFiles[f], std::ios::binary);
      faces[f].data.assign(std::istreambuf_iterator<char>(in), {});
      // An unreadable file leaves data empty, and the check comes first so that stb never parses
      // an empty buffer.
      faces[f].ok = !faces[f].data.empty() && stbtt_InitFont(&faces[f].info, faces[f].data.data(),
                                                             stbtt_GetFontOffsetForIndex(faces[f].data.data(), 0));
      if (!faces[f].ok && !bold) Log::Error(std::string("cannot open the font ") + kFontFiles[f]);
    }
    if (faces[f].ok) return &faces[f];
    return bold ? FaceOf(false) : nullptr;  // regular stands in for a missing bold face
  }

  // The two lists run in parallel: widths[l] belongs to lines[l].
  struct Layout {
    std::vector<std::vector<int32_t>> lines;
    std::vector<float> widths;
  };

  // The pen's step in pixels from one glyph to the next, kerning included; a next of 0 means the
  // line ends here and there is no pair to kern.
  static float Advance(const stbtt_fontinfo& f, float scale, int32_t cp, int32_t next) {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f, cp, &advance, &lsb);
    float w = static_cast<float>(advance) * scale;
    if (next > 0) w += static_cast<float>(stbtt_GetCodepointKernAdvance(&f, cp, next)) * scale;
    return w;
  }

  static float Width(const stbtt_fontinfo& f, float scale, const std::vector<int32_t>& line) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) w += Advance(f, scale, line[i], i + 1 < line.size() ? line[i + 1] : 0);
    return w;
  }

  // Breaks at line feeds, and between words where a line would pass `wrap` pixels; a word longer
  // than a line is broken between its letters.
  static Layout Break(const stbtt_fontinfo& f, float scale, const std::vector<int32_t>& text, int wrap) {
    Layout out;
    std::vector<int32_t> line;
    // Trailing spaces go before measuring, so they don't push centred or right-aligned lines
    // aside. The width must be taken before the line is moved away.
    auto finish = [&] {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.widths.push_back(Width(f, scale, line));
      out.lines.push_back(std::move(line));
      line.clear();
    };
    // Runs one step past the last character so that the final line is finished too; text ending in
    // a line feed thus gets an empty last line.
    for (size_t i = 0; i <= text.size();) {
      if (i == text.size() || text[i] == '\n') {
        finish();
        ++i;
        if (i > text.size()) break;
        continue;
      }
      size_t end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
      std::vector<int32_t> word(text.begin() + static_cast<long>(i), text.begin() + static_cast<long>(end));
      std::vector<int32_t> tried = line;
      tried.insert(tried.end(), word.begin(), word.end());
      // An empty line is not finished here, or an overlong first word would leave a blank line
      // above it.
      if (wrap > 0 && !line.empty() && Width(f, scale, tried) > static_cast<float>(wrap)) {
        finish();
        tried = word;
      }
      // A word wider than the whole line goes letter by letter.
      while (wrap > 0 && tried.size() > 1 && Width(f, scale, tried) > static_cast<float>(wrap)) {
        // At least one letter is taken even if it is wider than the wrap, so the loop always
        // advances. With letters 10 wide and a wrap of 35, eight letters split into 3, 3 and 2,
        // and the last 2 stay open for the words that follow.
        size_t fit = 1;
        while (fit < tried.size() &&
               Width(f, scale, std::vector<int32_t>(tried.begin(), tried.begin() + static_cast<long>(fit + 1))) <=
                   static_cast<float>(wrap))
          ++fit;
        line.assign(tried.begin(), tried.begin() + static_cast<long>(fit));
        finish();
        tried.erase(tried.begin(), tried.begin() + static_cast<long>(fit));
      }
      line = std::move(tried);
      i = end;
      // Spaces are added without a width check: they count when the next word is tried, and finish
      // removes them if that word moves to a new line.
      while (i < text.size() && text[i] == ' ') {
        line.push_back(' ');
        ++i;
      }
    }
    return out;
  }
};

}  // namespace

std::unique_ptr<TextRasteriser> MakeStbRasteriser() { return std::make_unique<StbRasteriser>(); }

}  // namespace engine
