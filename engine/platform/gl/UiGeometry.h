#pragma once
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

struct UiVertex {
  float x, y;  // game pixels, origin bottom-left
  float u, v;  // v from the top of the picture
  float r, g, b, a;
  float grey;  // 1: drawn in shades of grey
  // Applied to the colour last, rgb * scale + offset: the translucent full-screen layers drawn
  // over this element, folded into it (see GlRenderer).
  float postR = 0, postG = 0, postB = 0, postScale = 1;
};

// Appends the triangles (three vertices each) that cover an image element with its fill
// (horizontal, vertical or radial over 360 degrees) and rotation about its centre.
void AppendUiImage(const UIDraw& d, std::vector<UiVertex>& out);

// Appends a rotated rectangle showing the texture part (u0, v0)-(u1, v1).
void AppendUiRect(float x, float y, float width, float height, float rotation, float u0, float v0, float u1, float v1,
                  Color color, bool grey, std::vector<UiVertex>& out);

}  // namespace engine
