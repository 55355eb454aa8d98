#include "engine/platform/gl/LetterBox.h"

#include <algorithm>

namespace engine {

LetterBox LetterBox::Fit(int windowWidth, int windowHeight, int gameWidth, int gameHeight) {
  LetterBox b;
  b.gameWidth = std::max(1, gameWidth);
  b.gameHeight = std::max(1, gameHeight);
  float ww = static_cast<float>(std::max(1, windowWidth)), wh = static_cast<float>(std::max(1, windowHeight));
  b.scale = std::min(ww / static_cast<float>(b.gameWidth), wh / static_cast<float>(b.gameHeight));
  b.width = static_cast<float>(b.gameWidth) * b.scale;
  b.height = static_cast<float>(b.gameHeight) * b.scale;
  b.x = (ww - b.width) * 0.5f;
  b.y = (wh - b.height) * 0.5f;
  return b;
}

Vector2 LetterBox::WindowToGame(float wx, float wy) const {
  float gx = (wx - x) / scale, gy = static_cast<float>(gameHeight) - (wy - y) / scale;
  return {Mathf::Clamp(gx, 0.0f, static_cast<float>(gameWidth)), Mathf::Clamp(gy, 0.0f, static_cast<float>(gameHeight))};
}

}  // namespace engine
