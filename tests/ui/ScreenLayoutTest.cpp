// The game's own screens as content-check lays them out on the phone canvases: every text fits
// its box and no two siblings overlap unless they are marked to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/tools/ContentCheck.h"
#include "tests/common/TestWorld.h"

namespace {

// The NFT screens are the NFT layer's; the test ad views are drawn over the game's screens.
bool GameScreen(const std::string& file) {
  return (file.starts_with("UI/") && !file.starts_with("UI/NFT_")) || file == "UtilityUI/TestAdUI.prefab.json";
}

TEST(ScreenLayoutTest, TheGameScreensHaveNoTextOutOfItsBoxAndNoAccidentalOverlap) {
  ContentCheck check((testing_support::ProjectRoot() / "resources").string());
  check.RunLayout();
  std::vector<std::string> found;
  for (const ContentProblem& p : check.layoutFindings())
    if (GameScreen(p.file)) found.push_back(p.Line());
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
