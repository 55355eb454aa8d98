#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// How a platform turns text into pixels (SDL_ttf on the desktop, stb_truetype in the browser);
// TextCache around it keeps, uploads and frees the results.
class TextRasteriser {
 public:
  struct Picture {
    std::vector<uint8_t> rgba;  // top row first, `width * 4` bytes a row
    int width = 0, height = 0;
  };

  virtual ~TextRasteriser() = default;
  // White glyphs on clear pixels. `text` is well-formed UTF-8; `wrap` 0 breaks lines at line
  // feeds only; `align` 0 left, 1 centre, 2 right. False when nothing can be drawn.
  virtual bool Render(const std::string& text, int pixelSize, bool bold, int wrap, int align, Picture& out) = 0;
};

}  // namespace engine
