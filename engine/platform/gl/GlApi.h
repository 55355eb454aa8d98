#pragma once
// The GL entry points and the first lines of every shader: OpenGL 3.3 core through epoxy on
// the desktop, OpenGL ES 3.0 (WebGL 2) in the browser. The shader bodies are one source for both.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

inline const char* GlslPrologue() {
#ifdef __EMSCRIPTEN__
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
  return "#version 330 core\n";
#endif
}

}  // namespace engine
