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
    for (const char* p = c.text; *p; ++p) chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    EXPECT_NEAR(t->preferredWidth(), c.emsPerChar * 20 * chars, 0.01f);
  }
  t->SetText("ab\nabcd");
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
    EXPECT_EQ(t->drawnFontSize(), c.drawn);
    world.Step(1.0f / 60.0f);
    ASSERT_EQ(world.GetSystem<DrawListSystem>().list.ui.size(), 1u);
    EXPECT_FLOAT_EQ(world.GetSystem<DrawListSystem>().list.ui[0].fontSize, static_cast<float>(c.drawn));
  }
}
