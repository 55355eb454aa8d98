// content-check lays every UI template out on the phone canvases and reports texts that do not
// fit their boxes and siblings that overlap unless marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "src/game/tools/ContentCheck.h"
#include "tests/common/Programs.h"
#include "tests/common/TestWorld.h"

namespace {

using testing_support::ProjectRoot;

const std::string kFixture = (ProjectRoot() / "tests/fixtures/layout").string();

std::vector<std::string> FindingsOf(const ContentCheck& check, const std::string& file) {
  std::vector<std::string> out;
  for (const ContentProblem& p : check.layoutFindings())
    if (p.file == file) out.push_back(p.what);
  return out;
}

TEST(ContentCheckLayoutTest, TextsThatDoNotFitAndAccidentalOverlapsAreReportedAtBothSizes) {
  ContentCheck check(kFixture);
  check.RunLayout();
  EXPECT_TRUE(check.problems().empty());
  auto found = FindingsOf(check, "UI/LayoutFaults.prefab.json");
  const std::string both = "at 540x960 and 720x1280 and 1080x2340: LayoutFaults/";
  const std::string nineBySixteen = "at 540x960 and 720x1280: LayoutFaults/";
  const char* expected[] = {
      // Wrapped at spaces into three lines of a one-line box.
      "Title: text \"A TITLE FAR TOO LONG\" does not fit its box 200x50: it needs",
      // Best fit stops at its minimum, where the word is still too wide.
      "Word: text \"MONSTER\" does not fit its box 100x60: a word is broken across lines",
      "Lines: text \"ONE\\nTWO\" does not fit its box 200x40:",
      "Bold: text \"SKINS\" does not fit its box 95x40: a word is broken",
      // Switched off in the template.
      "Hidden: text \"SWITCHED ON LATER\" does not fit",
  };
  for (const char* e : expected) {
    SCOPED_TRACE(e);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [&](const std::string& f) { return f.rfind(both + e, 0) == 0; }),
              1);
  }
  // The buttons sit higher up on the taller screen: the same overlap at another place.
  for (const std::string& e :
       {nineBySixteen + "OkBtn [240,295 240x90] and HelpBtn [420,295 240x90] overlap by 60x90",
        std::string("at 1080x2340: LayoutFaults/OkBtn [240,435 240x90] and HelpBtn [420,435 240x90]")}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [&](const std::string& f) { return f.rfind(e, 0) == 0; }), 1);
  }
  // Nothing else: the backdrop and the badge say they mean to overlap.
  EXPECT_EQ(found.size(), std::size(expected) + 2);
  for (const std::string& f : found) {
    EXPECT_EQ(f.find("Panel"), std::string::npos) << f;
    EXPECT_EQ(f.find("Badge"), std::string::npos) << f;
  }
  // Best fit at its minimum size, wrapped sentences, two-line texts with room, edges that
  // touch, a child on its parent, a picture in layers, two states of one place, states laid
  // over a whole day (two marks on one object), and a backdrop in a holder under a neighbour.
  EXPECT_EQ(FindingsOf(check, "UI/LayoutFine.prefab.json"), std::vector<std::string>{});
}

TEST(ContentCheckLayoutTest, TheLayoutCheckAloneFailsOnFindingsAndNamesFileObjectAndSize) {
  if (!testing_support::HaveBuildDir()) GTEST_SKIP() << "no build tree";
  auto run = testing_support::RunBuilt("content-check", "--layout " + kFixture, testing_support::Stream::Out);
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(
      run.output.find("UI/LayoutFaults.prefab.json: at 540x960 and 720x1280 and 1080x2340: LayoutFaults/Title: text"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("LayoutFaults/OkBtn [240,295 240x90] and HelpBtn [420,295 240x90] overlap by 60x90"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("LayoutFine"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("content-check: 8 problem(s)"), std::string::npos) << run.output;
}

// The tips the game puts into the tip dialog at run time are checked in its labels: the long
// one is reported, the short one and the empty text of the template are not.
TEST(ContentCheckLayoutTest, TipsFilledInAtRunTimeMustFitTheirLabels) {
  ContentCheck check(kFixture);
  check.RunLayout();
  EXPECT_EQ(FindingsOf(check, "UI/NFT_QuestionMarkTips.prefab.json"),
            std::vector<std::string>{"at 540x960 and 720x1280 and 1080x2340: NFT_QuestionMarkTips/ContextText: text \"A "
                                     "long tip that "
                                     "needs far more room than this small box has to give.\" does not fit its box "
                                     "300x60: it needs 265.1x69.8 (3 lines at size 20, 15 px at 540x960, best fit "
                                     "20..28)"});
}

// In the whole check a layout finding fails the content as any problem does: the shipped
// content with one faulty screen added.
TEST(ContentCheckLayoutTest, TheWholeCheckFailsOnALayoutFinding) {
  if (!testing_support::HaveBuildDir()) GTEST_SKIP() << "no build tree";
  testing_support::TempDir dir;
  std::filesystem::copy(engine::Resources::DefaultRoot(), dir.path(), std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(ProjectRoot() / "tests/fixtures/layout/UI/LayoutFaults.prefab.json",
                             dir / "UI/LayoutFaults.prefab.json");
  auto run = testing_support::RunBuilt("content-check", "'" + dir.path().string() + "'", testing_support::Stream::Out);
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("UI/LayoutFaults.prefab.json: at 540x960 and 720x1280: LayoutFaults/OkBtn"),
            std::string::npos)
      << run.output;
}

// A control under an ad view: the banner over any screen, the MREC over a level's end and the
// wallet the earnings screen opens (a switched-off button too, not the one just over it, nor a
// tap area around the whole view).
TEST(ContentCheckLayoutTest, ControlsUnderTheAdViewsAreReportedWhereTheAdsShow) {
  ContentCheck check((ProjectRoot() / "tests/fixtures/adareas").string());
  check.RunLayout();
  EXPECT_TRUE(check.problems().empty());
  const std::pair<const char*, const char*> expected[] = {
      {"UI/SucceedUI.prefab.json", "SucceedUI/ContinueBtn lies under the MREC ad [60,0 600x500]: [180,395 360x110]"},
      {"UI/OtherUI.prefab.json", "OtherUI/LowBtn lies under the banner ad [40,0 640x100]: [60,20 200x80]"},
      {"UI/NFT_Blance.prefab.json", "NFT_Blance/SendBtn lies under the MREC ad [60,0 600x500]: [260,260 200x80]"},
  };
  for (auto [file, what] : expected) {
    auto found = FindingsOf(check, file);
    ASSERT_EQ(found.size(), 1u) << file;
    EXPECT_NE(found[0].find(what), std::string::npos) << found[0];
    for (auto [w, h] : ContentCheck::CanvasSizes())
      EXPECT_NE(found[0].find(std::to_string(w) + "x" + std::to_string(h)), std::string::npos) << found[0];
  }
  EXPECT_EQ(check.layoutFindings().size(), std::size(expected));
}

// A control must lie on the screen and inside the window of a scroll view: a card past the
// window's edge, and a button half over the screen's, are reported at every size.
TEST(ContentCheckLayoutTest, ControlsOffTheScreenOrCutOffByAMaskAreReported) {
  ContentCheck check((ProjectRoot() / "tests/fixtures/offscreen").string());
  check.RunLayout();
  EXPECT_TRUE(check.problems().empty());
  auto found = FindingsOf(check, "UI/CardFaults.prefab.json");
  const char* expected[] = {
      "CardFaults/Scroll/Content/Card_3 is cut off by the mask of CardFaults/Scroll [200,730 320x220]: "
      "[430,740 100x200]",
      "CardFaults/FarBtn lies off the screen [0,0 720x1280]: [660,400 120x80]",
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_NE(found[i].find(expected[i]), std::string::npos) << found[i];
    EXPECT_EQ(found[i].rfind("at 540x960 and 720x1280", 0), 0u) << found[i];
  }
}

// Buttons side by side write their captions at one size: best fit shrinking one of them is
// reported; one size on both, or two heights (not one row), is not.
TEST(ContentCheckLayoutTest, ButtonsInOneRowWithCaptionsOfTwoSizesAreReported) {
  ContentCheck check((ProjectRoot() / "tests/fixtures/rows").string());
  check.RunLayout();
  EXPECT_TRUE(check.problems().empty());
  auto found = FindingsOf(check, "UI/RowFaults.prefab.json");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("RowFaults/OkBtn and LongBtn stand in one row with captions of two sizes: 30 and 15 px at "
                          "540x960"),
            std::string::npos)
      << found[0];
}

// Every text of a pop-up (a screen over the whole canvas whose shade takes the taps) is drawn
// at 18 px or more at 540x960: a sentence, a best-fit label shrunk by its text, an empty label
// at its own size, a button's caption and a row placed in the pop-up are reported; a title, a
// text at exactly 18 px, the placed row's own file and the HUD (no shade) are not.
TEST(ContentCheckLayoutTest, PopUpTextUnder18PixelsOnTheSmallestScreenIsReported) {
  ContentCheck check((ProjectRoot() / "tests/fixtures/bodytext").string());
  check.RunLayout();
  EXPECT_TRUE(check.problems().empty());
  const std::string at = "at 540x960: PopUpUI/";
  EXPECT_EQ(FindingsOf(check, "UI/PopUpUI.prefab.json"),
            (std::vector<std::string>{
                at + "Small: body text \"Drawn at 15 px on the smallest screen.\" is drawn under 18 px: 15 px at "
                     "540x960 (size 20)",
                at + "Shrunk: body text \"Best fit shrinks this one\" is drawn under 18 px: 15 px at 540x960 (size "
                     "30, best fit 14..30)",
                at + "Filled: body text (empty, filled in at run time) is drawn under 18 px: 15 px at 540x960 (size "
                     "20)",
                at + "OkBtn/Txt: body text \"OK\" is drawn under 18 px: 17 px at 540x960 (size 22)",
                at + "RowItem/Amount: body text \"12 VXT\" is drawn under 18 px: 15 px at 540x960 (size 20)",
            }));
  EXPECT_EQ(check.layoutFindings().size(), 5u);
}

// The check builds the screens without waking their components (which would log, open
// services, make singletons), inside a world a caller already has, and leaves that world, the
// screen size and the resource roots as they were.
TEST(ContentCheckLayoutTest, TheShippedScreensAreLaidOutWithoutRunningThem) {
  engine::World world;
  engine::GameObject::Create("Keeper");
  const size_t objects = world.objectCount();
  const int w = engine::Screen::width, h = engine::Screen::height;
  auto roots = engine::Resources::roots();
  engine::LogCapture log;
  ContentCheck check(engine::Resources::DefaultRoot());
  check.RunLayout();
  EXPECT_TRUE(engine::World::HasCurrent());
  EXPECT_EQ(&engine::World::Current(), &world);
  EXPECT_EQ(world.objectCount(), objects);
  EXPECT_EQ(engine::Screen::width, w);
  EXPECT_EQ(engine::Screen::height, h);
  EXPECT_EQ(engine::Resources::roots(), roots);
  for (const auto& line : log.lines()) ADD_FAILURE() << line.text;
  for (const ContentProblem& p : check.problems()) ADD_FAILURE() << p.Line();
  // And every shipped screen is laid out clean.
  for (const ContentProblem& p : check.layoutFindings()) ADD_FAILURE() << p.Line();
}

}  // namespace
