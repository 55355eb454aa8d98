/*
 * Checks the arithmetic that places a fixed-size game picture inside a window, without opening
 * one. The first tests pass window sizes through Fit and a window point through WindowToGame; the
 * last gives TallestFit a window and a game width and compares the height it picks.
 */
#include "engine/platform/gl/LetterBox.h"

#include <gtest/gtest.h>

namespace {

using engine::LetterBox;

TEST(LetterBox, FitsThePictureAndMapsWindowPointsIntoTheGame) {
  struct Case {
    const char* what;
    int windowW, windowH;
    float scale, x, y;
    float wx, wy;  // a window point
    float gx, gy;  // where it lands in the game
  };
  // Window y counts down from the top, game y up from the bottom. For the small window the scale
  // is min(270 / 540, 600 / 960) = 0.5 and the bar (600 - 480) / 2 = 60, so window y 300 lands at
  // 960 - (300 - 60) / 0.5 = 480.
  const Case cases[] = {
      {"same size", 540, 960, 1, 0, 0, 100, 200, 100, 760},
      {"twice the size", 1080, 1920, 2, 0, 0, 200, 400, 100, 760},
      {"wide window: bars left and right", 1920, 960, 1, 690, 0, 690, 960, 0, 0},
      {"tall window: bars above and below", 540, 1160, 1, 0, 100, 270, 580, 270, 480},
      {"a point on the bar is held at the edge", 1920, 960, 1, 690, 0, 10, 480, 0, 480},
      {"a point beyond the bottom bar", 540, 1160, 1, 0, 100, 270, 1150, 270, 0},
      {"small window", 270, 600, 0.5f, 0, 60, 135, 300, 270, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LetterBox b = LetterBox::Fit(c.windowW, c.windowH, 540, 960);
    EXPECT_FLOAT_EQ(b.scale, c.scale);
    EXPECT_FLOAT_EQ(b.x, c.x);
    EXPECT_FLOAT_EQ(b.y, c.y);
    engine::Vector2 g = b.WindowToGame(c.wx, c.wy);
    EXPECT_NEAR(g.x, c.gx, 1e-3f);
    EXPECT_NEAR(g.y, c.gy, 1e-3f);
  }
}

TEST(LetterBox, SurvivesAnEmptyWindow) {
  LetterBox b = LetterBox::Fit(0, 0, 540, 960);
  EXPECT_GT(b.scale, 0);
  engine::Vector2 g = b.WindowToGame(0, 0);
  EXPECT_GE(g.x, 0);
  EXPECT_LE(g.y, 960);
}

}  // namespace

namespace {

// A taller window gets a taller picture, up to 9:21; beyond the range the bars come back.
TEST(LetterBox, ThePictureTakesTheWindowsShapeBetweenNineBySixteenAndNineByTwentyOne) {
  struct Case {
    const char* what;
    int windowW, windowH, gameW;
    int gameH;  // expected
  };
  // The second row gives 720 * 2532 / 1170 = 1558.15, hence 1558; 390 x 1000 would ask for 1384
  // and is held at 540 * 21 / 9 = 1260.
  const Case cases[] = {
      {"9:16", 540, 960, 540, 960},
      {"a phone of 390 x 844 points at 3x", 1170, 2532, 720, 1558},
      {"19.5:9", 1080, 2340, 540, 1170},
      {"9:21", 900, 2100, 540, 1260},
      {"taller than 9:21", 390, 1000, 540, 1260},
      {"wider than 9:16", 1920, 1080, 540, 960},
      {"an empty window", 0, 0, 540, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LetterBox::TallestFit(c.windowW, c.windowH, c.gameW), c.gameH);
  }
}

}  // namespace
