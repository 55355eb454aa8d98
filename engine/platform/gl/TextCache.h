#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/DrawList.h"

namespace engine {

class TextRasteriser;

// Texts rendered once into GL textures (white on clear, tinted when drawn) and kept while they
// are in use. Needs a current GL context.
class TextCache {
 public:
  struct Line {
    unsigned texture = 0;  // GL name
    int width = 0, height = 0;
  };

  explicit TextCache(std::unique_ptr<TextRasteriser> rasteriser);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // None for empty text or when the rasteriser draws nothing. `wrapWidth` 0: no wrapping.
  const Line* Get(const std::string& utf8, int pixelSize, bool bold, int wrapWidth, TextAnchor alignment);
  // Frees texts not drawn for a while.
  void EndFrame();
  size_t size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace engine
