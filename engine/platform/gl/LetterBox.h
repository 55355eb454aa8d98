#pragma once
#include "engine/core/Math.h"

namespace engine {

// Where the game's picture sits inside a window of another shape: scaled to fit, centred,
// with bars on the two free sides. Window pixels have the origin at the top left, game
// pixels at the bottom left.
struct LetterBox {
  int gameWidth = 540, gameHeight = 960;
  float scale = 1;
  float x = 0, y = 0;  // top-left corner of the picture in the window
  float width = 540, height = 960;

  static LetterBox Fit(int windowWidth, int windowHeight, int gameWidth, int gameHeight);
  // The picture's height for a window of this shape at the picture's `gameWidth`: the window's
  // own aspect between 9:16 and 9:21 (a taller phone shows more), 9:16 or 9:21 beyond them
  // (the rest letter-boxed).
  static int TallestFit(int windowWidth, int windowHeight, int gameWidth);
  // A window point to game pixels, held inside the game's picture.
  Vector2 WindowToGame(float wx, float wy) const;
};

}  // namespace engine
