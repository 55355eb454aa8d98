#include "engine/platform/gl/FrameTarget.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/gl/GlApi.h"
#include "engine/platform/gl/LetterBox.h"
#include "engine/render/Texture.h"

namespace engine {

FrameTarget::~FrameTarget() {
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &color);
  glDeleteRenderbuffers(1, &depth);
}

bool FrameTarget::Create(int w, int h, std::string* error) {
  width = w;
  height = h;
#ifdef __EMSCRIPTEN__
  // WebGL 2 stores RGBA only and cannot turn the picture.
  const GLint stored = GL_RGBA8;
  const GLenum layout = GL_RGBA;
#else
  // Stored as windows usually store their pixels: blue first (the driver picks its layout from
  // the pixel format given) and, where the driver can turn the picture, top row first. The copy
  // to the window is then a plain memory copy rather than a drawn, converting and flipping one.
  const GLint stored = GL_RGBA;
  const GLenum layout = GL_BGRA;
  topRowFirst = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  if (topRowFirst) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
#endif
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, stored, width, height, 0, layout, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete && error) *error = "cannot make the frame buffer";
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

void FrameTarget::Bind() {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  drawn = true;
}

void FrameTarget::Show(int w, int h) const {
  LetterBox box = LetterBox::Fit(w, h, width, height);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
  int x0 = static_cast<int>(std::lround(box.x)), x1 = static_cast<int>(std::lround(box.x + box.width));
  int y1 = h - static_cast<int>(std::lround(box.y)), y0 = h - static_cast<int>(std::lround(box.y + box.height));
  if (x0 > 0 || y0 > 0 || x1 < w || y1 < h) {  // bars
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  bool same = (x1 - x0) == width && (y1 - y0) == height;
  if (topRowFirst) std::swap(y0, y1);
  glBlitFramebuffer(0, 0, width, height, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool FrameTarget::WritePng(const std::string& file) const {
  if (!drawn) {
    Log::Error("no picture to write to " + file + ": nothing was drawn yet");
    return false;
  }
  Texture shot(width, height);
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Pictures run from the top; GL rows from the bottom unless the frame was drawn turned.
  size_t stride = static_cast<size_t>(width) * 4;
  auto& px = shot.pixels();
  for (int y = 0; y < height; ++y) {
    int from = topRowFirst ? y : height - 1 - y;
    std::memcpy(&px[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(from) * stride], stride);
  }
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return shot.WritePng(file);
}

}  // namespace engine
