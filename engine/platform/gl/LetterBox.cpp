/*
 * Places the game's picture in a window with one scale and two bar offsets, and undoes both to
 * turn window points into game pixels.
 */
#include "engine/platform/gl/LetterBox.h"

#include <algorithm>
#include <cmath>

namespace engine {

LetterBox LetterBox::Fit(int windowWidth, int windowHeight, int gameWidth, int gameHeight) {
  LetterBox b;
  b.gameWidth = std::max(1, gameWidth);
  b.gameHeight = std::max(1, gameHeight);
  float ww = static_cast<float>(std::max(1, windowWidth)), wh = static_cast<float>(std::max(1, windowHeight));
  // The smaller ratio fits both sides: a 1080 x 2400 window around 540 x 960 gives min(2, 2.5) =
  // 2, so y becomes (2400 - 1920) / 2 = 240.
  b.scale = std::min(ww / static_cast<float>(b.gameWidth), wh / static_cast<float>(b.gameHeight));
  b.width = static_cast<float>(b.gameWidth) * b.scale;
  b.height = static_cast<float>(b.gameHeight) * b.scale;
  b.x = (ww - b.width) * 0.5f;
  b.y = (wh - b.height) * 0.5f;
  return b;
}

int LetterBox::TallestFit(int windowWidth, int windowHeight, int gameWidth) {
  const float tall = static_cast<float>(std::max(1, windowHeight)) / static_cast<float>(std::max(1, windowWidth));
  // A 1080 x 2400 window has the shape 2.22, inside the clamp, so a game width of 540 yields 2 *
  // 600 = 1200.
  const float shape = std::clamp(tall, 16.0f / 9.0f, 21.0f / 9.0f);
  // Even, so that the picture's middle falls on a pixel edge.
  return 2 * static_cast<int>(std::lround(static_cast<float>(gameWidth) * shape * 0.5f));
}

Vector2 LetterBox::WindowToGame(float wx, float wy) const {
  float gx = (wx - x) / scale, gy = static_cast<float>(gameHeight) - (wy - y) / scale;
  return {Mathf::Clamp(gx, 0.0f, static_cast<float>(gameWidth)), Mathf::Clamp(gy, 0.0f, static_cast<float>(gameHeight))};
}

}  // namespace engine
