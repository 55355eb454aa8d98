#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/DrawList.h"

namespace engine {

// Texts rendered once into GL textures (white on clear, tinted when drawn) and kept while they
// are in use. Needs a current GL context and TTF_Init.
class TextCache {
 public:
  struct Line {
    unsigned texture = 0;  // GL name
    int width = 0, height = 0;
  };

  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool hasFont() const;
  bool hasCjkFont() const;
  // None for empty text or when no font could be opened. `wrapWidth` 0: no wrapping.
  const Line* Get(const std::string& utf8, int pixelSize, bool bold, int wrapWidth, TextAnchor alignment);
  // Frees texts not drawn for a while.
  void EndFrame();
  size_t size() const;

  // Invalid UTF-8 sequences become U+FFFD, so that the font code only sees well-formed text.
  static std::string Sanitize(const std::string& utf8);

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace engine
