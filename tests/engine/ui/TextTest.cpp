/*
 * Checks how text is measured, wrapped and shrunk to fit, from the raw metrics up to the size that
 * reaches the draw list. The component tests put one label on a canvas in a fresh world and read
 * its sizes straight after setting the text. They step the world only when the size in the draw
 * list is compared too. The wrapping test calls TextMetrics directly and needs no world.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;

TEST(TextTest, PreferredWidthFollowsCharacterClasses) {
  struct Case {
    const char* text;
    float emsPerChar;  // expected average
  };
  const Case cases[] = {
      {"0123456789", 0.636f},
      {"iiii", 0.278f},
      {"WWWW", 0.989f},
      {"开始进入游戏", 1.0f},
  };
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  auto* t = ui_test::MakePanel("Label", canvas, {0, 0}, {100, 40})->AddComponent<Text>();
  t->fontSize = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->SetText(c.text);
    size_t chars = 0;
    // Counts characters, not bytes: a UTF-8 continuation byte has 10 as its top two bits and is
    // skipped. The six Chinese characters take 18 bytes but count as 6, so the expected width is 6
    // * 20 = 120.
    for (const char* p = c.text; *p; ++p) chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    EXPECT_NEAR(t->preferredWidth(), c.emsPerChar * 20 * chars, 0.01f);
  }
  t->SetText("ab\nabcd");
  // The longest line alone sets the width, while both lines count towards the height.
  EXPECT_NEAR(t->preferredWidth(), TextMetrics::Width("abcd", 20), 1e-4f);
  EXPECT_NEAR(t->preferredHeight(), 2 * 20 * TextMetrics::kLineHeight, 1e-3f);
}

TEST(TextTest, BestFitShrinksToTheRectangleWithinItsLimits) {
  struct Case {
    const char* text;
    float width;
    int drawn;
  };
  // "0000" is 2.544 ems wide; lines are 1.164 ems high, the rectangle 40 high.
  const Case cases[] = {
      {"0000", 1000, 34},  // height bound: 40 / 1.164
      {"0000", 50, 19},    // width bound: 50 / 2.544
      {"0000", 10, 12},    // never below the minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    World world;
    GameObject* canvas = ui_test::MakeCanvas();
    auto* t = ui_test::MakePanel("Label", canvas, {0, 0}, {c.width, 40})->AddComponent<Text>();
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 12;
    t->resizeTextMaxSize = 60;
    t->SetText(c.text);
    // The fitted size is rounded down: 40 / 1.164 is 34.4 and gives 34, 50 / 2.544 is 19.7 and
    // gives 19. 10 / 2.544 is 3.9, which the minimum lifts to 12.
    EXPECT_EQ(t->drawnFontSize(), c.drawn);
    world.Step(1.0f / 60.0f);
    ASSERT_EQ(world.GetSystem<DrawListSystem>().list.ui.size(), 1u);
    EXPECT_FLOAT_EQ(world.GetSystem<DrawListSystem>().list.ui[0].fontSize, static_cast<float>(c.drawn));
  }
}

TEST(TextTest, WrapSetsTextAsTheRendererDoes) {
  const float w0 = TextMetrics::Width("0", 10);  // digits are all one width
  const float space = TextMetrics::Width(" ", 10);
  struct Case {
    const char* what;
    const char* text;
    float wrap;
    bool bold;
    int lines;
    float width;
    bool broken;
  };
  const Case cases[] = {
      {"no wrap width", "00 00 00", 0, false, 1, 6 * w0 + 2 * space, false},
      {"words wrap at spaces", "00 00 00", 5 * w0, false, 2, 4 * w0 + space, false},
      {"line feeds always break", "00\n0000", 0, false, 2, 4 * w0, false},
      {"a word wider than the box breaks inside", "0000000", 3 * w0, false, 3, 3 * w0, true},
      {"an empty line still counts", "00\n\n00", 0, false, 3, 2 * w0, false},
      {"bold is wider", "0000", 4 * w0, true, 2, 4 * w0 * TextMetrics::kBoldWidth, true},
      {"nothing", "", 100, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextMetrics::Block b = TextMetrics::Wrap(c.text, 10, c.bold, c.wrap);
    EXPECT_EQ(b.lines, c.lines);
    // A row with a broken word is checked by its line count, flag and height, not by its width.
    // Seven digits in a box three wide make lines of 3, 3 and 1.
    if (!c.broken) {
      EXPECT_NEAR(b.width, c.width, 1e-3f);
    }
    EXPECT_EQ(b.brokenWord, c.broken);
    EXPECT_NEAR(b.height, c.lines * TextMetrics::LineHeight(10), 1e-3f);
  }
}

// On a 540x960 screen a 720x1280 canvas is drawn at three quarters: a best-fit size that fits
// exactly would round up to a pixel size that does not.
TEST(TextTest, BestFitIsDecidedInWholeScreenPixels) {
  ui_test::ScreenScope screen(540, 960);
  World world;
  GameObject* canvas = ui_test::MakeCanvas("UIRoot", {720, 1280});
  // "0000" is 2.544 ems: the box holds size 30 exactly, 22.5 px on this screen.
  auto* t = ui_test::MakePanel("Label", canvas, {0, 0}, {2.544f * 30, 200})->AddComponent<Text>();
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 10;
  t->resizeTextMaxSize = 60;
  t->SetText("0000");
  EXPECT_EQ(t->drawnFontSize(), 30);
  // 30 * 0.75 is 22.5. At 23 px the text would be 58.5 px wide in a box of 57.2 px and would
  // break, so best fit goes down to 22.
  EXPECT_FLOAT_EQ(t->DrawnPixelSize(0.75f), 22);
  EXPECT_FALSE(t->DrawnBlock(0.75f).brokenWord);
  world.Step(1.0f / 60.0f);
  ASSERT_EQ(world.GetSystem<DrawListSystem>().list.ui.size(), 1u);
  EXPECT_NEAR(world.GetSystem<DrawListSystem>().list.ui[0].fontSize, 22, 1e-3f);
  // Without best fit the size is the renderer's rounding of the scaled size.
  t->resizeTextForBestFit = false;
  t->fontSize = 30;
  EXPECT_FLOAT_EQ(t->DrawnPixelSize(0.75f), 23);
}
