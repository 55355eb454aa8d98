#pragma once
#include <memory>
#include <string>

namespace engine {

struct DrawList;
class TextRasteriser;

// Draws a frame's draw list with OpenGL 3.3 core into the bound framebuffer: opaque meshes in
// instanced batches (one per mesh, texture and lighting mode), the sky where they left the far
// plane, see-through meshes, fog and the depth-fog effect, then the UI in draw order. Needs a
// current context.
class GlRenderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int meshDraws = 0;
    int uiElements = 0;
    int triangles = 0;
  };

  // Texts are drawn by the platform's `text` rasteriser.
  explicit GlRenderer(std::unique_ptr<TextRasteriser> text);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool Init(std::string* error);
  void Render(const DrawList& list, int width, int height);
  // The same picture laid out in `width` x `height` but drawn into `pixelWidth` x `pixelHeight`
  // pixels, for a target smaller than the layout.
  void Render(const DrawList& list, int width, int height, int pixelWidth, int pixelHeight);
  const Stats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<TextRasteriser> m_text;  // until Init
  std::unique_ptr<Impl> m;
};

}  // namespace engine
