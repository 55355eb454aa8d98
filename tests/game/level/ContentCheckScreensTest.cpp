#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Resources.h"
#include "src/game/tools/ContentCheck.h"
#include "tests/common/TestWorld.h"

namespace {

// Screens written straight into a content root: each template shows one way a reference can be
// wrong, or a way it is right that a naive check would get wrong.
struct ScreensCheck {
  testing_support::TempDir dir;
  ContentCheck check{dir.path()};
  ScreensCheck() {
    // A screen whose class reads two buttons; the template sets one.
    dir.Write("UI/FailUI.prefab.json", R"({"name": "FailUI", "components": [{"type": "FailUI", "m_RetryBtn": "RetryBtn"}],
      "children": [{"name": "RetryBtn", "components": [{"type": "Button"}]}]})");
    // References to no object and to an object without the component the field holds.
    dir.Write("UI/SuckUI.prefab.json", R"({"name": "SuckUI",
      "components": [{"type": "SuckUI", "btn": "Nowhere", "Txt": "Plain", "FillAmountImg": "Fill"}],
      "children": [{"name": "Plain"}, {"name": "Fill", "components": [{"type": "Image"}]}]})");
    // A complete screen, with a transform reference (every object has one) and a list.
    dir.Write("UI/LotteryUI.prefab.json", R"({"name": "LotteryUI",
      "components": [{"type": "LotteryUI", "m_Arrows": "Arrows", "m_textArr": ["Btn/A", "Btn/B"]}],
      "children": [{"name": "Arrows"}, {"name": "Btn", "children": [
        {"name": "A", "components": [{"type": "Text"}]}, {"name": "B", "components": [{"type": "Text"}]}]}]})");
    // Not a screen (its root is not named after a class it carries), holding the complete one:
    // the nested template's references start at its own root.
    dir.Write("Other/Holder.prefab.json", R"({"name": "Holder", "components": [{"type": "Image"}],
      "children": [{"template": "UI/LotteryUI"}]})");
    check.Run();
  }
  std::vector<std::string> About(const std::string& file) const {
    std::vector<std::string> out;
    for (const ContentProblem& p : check.problems())
      if (p.file == file) out.push_back(p.what);
    return out;
  }
};

TEST(ContentCheckScreensTest, EveryReferenceNamesAnObjectOfItsTypeAndAScreenSetsAllOfItsOwn) {
  ScreensCheck s;
  using V = std::vector<std::string>;
  EXPECT_EQ(s.About("UI/FailUI.prefab.json"), V{"the screen's FailUI.m_LookBtn is not set; the screen reads it"});
  auto suck = s.About("UI/SuckUI.prefab.json");
  std::sort(suck.begin(), suck.end());
  EXPECT_EQ(suck, (V{"'Plain' has no Text for SuckUI.Txt", "reference 'Nowhere' of SuckUI.btn names no object"}));
  EXPECT_EQ(s.About("UI/LotteryUI.prefab.json"), V{});
  EXPECT_EQ(s.About("Other/Holder.prefab.json"), V{});
}

// A sprite renderer draws a picture file: a sprite recipe (what UI images draw) or a misspelt
// path would leave it a plain square, as the slot machine's prompt once was.
TEST(ContentCheckSpritesTest, ASpriteRendererNamesAPictureItCanDraw) {
  testing_support::TempDir dir;
  dir.Write("Pics/tap.png", std::string("\x89PNG", 4));
  dir.Write("UI/Sprites/badge.sprite.json", R"({"size": [8, 8], "shape": "box", "color": "#FFFF00"})");
  dir.Write("LevelPrefab/machine.prefab.json", R"({"name": "machine", "children": [
      {"name": "Good", "components": [{"type": "SpriteRenderer", "sprite": "Pics/tap"}]},
      {"name": "Plain", "components": [{"type": "SpriteRenderer", "color": "#FFFF00"}]},
      {"name": "Recipe", "components": [{"type": "SpriteRenderer", "sprite": "UI/Sprites/badge"}]},
      {"name": "Missing", "components": [{"type": "SpriteRenderer", "sprite": "Pics/tap_prompt"}]}]})");
  ContentCheck check(dir.path());
  check.Run();
  std::vector<std::string> found;
  for (const ContentProblem& p : check.problems())
    if (p.file == "LevelPrefab/machine.prefab.json") found.push_back(p.what);
  EXPECT_EQ(found, (std::vector<std::string>{
                       "the sprite renderer of 'Recipe' names the sprite recipe 'UI/Sprites/badge': it draws pictures "
                       "(.png) only",
                       "the sprite renderer of 'Missing' names no picture: 'Pics/tap_prompt'"}));
}

// The screens the game ships are wired completely.
TEST(ContentCheckScreensTest, TheShippedTemplatesHaveNoReferenceProblems) {
  ContentCheck check(engine::Resources::DefaultRoot());
  check.Run();
  for (const ContentProblem& p : check.problems()) {
    EXPECT_EQ(p.what.find("reference"), std::string::npos) << p.Line();
    EXPECT_EQ(p.what.find("the screen's"), std::string::npos) << p.Line();
    EXPECT_EQ(p.what.find("' has no "), std::string::npos) << p.Line();
    EXPECT_EQ(p.what.find("the sprite renderer"), std::string::npos) << p.Line();
  }
}

}  // namespace
