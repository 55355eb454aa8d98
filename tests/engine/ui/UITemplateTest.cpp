/*
 * Checks that UI templates turn into laid-out objects, that faulty rect fields are refused with a
 * useful message, and that the scene dump shows the resulting values. Two tests point Resources at
 * the fixture folder, instantiate the same panel under a canvas and look at it through its
 * objects, the draw list or the JSON dump. The parsing test works on inline text alone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Inspector.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/ui/Text.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;
using ui_test::RT;

namespace {
// Content roots of the UI fixture for one test.
struct FixtureRoots {
  // Initialised before the constructor body replaces the roots, so it holds the old ones. The
  // destructor puts them back even when a failed ASSERT leaves the test early.
  std::vector<std::filesystem::path> saved = Resources::roots();
  FixtureRoots() { Resources::SetRoots({testing_support::ProjectRoot() / "tests/fixtures/ui"}); }
  ~FixtureRoots() { Resources::SetRoots(saved); }
};
}  // namespace

TEST(UITemplateTest, TemplatesWithRectsBuildLaidOutScreens) {
  World world;
  FixtureRoots roots;
  GameObject* canvas = ui_test::MakeCanvas();
  auto tmpl = Resources::LoadTemplate("UI/TestPanel");
  ASSERT_TRUE(tmpl);
  GameObject* panel = Instantiate(*tmpl, &canvas->transform());
  GameObject* top = GameObject::Find("UIRoot/TestPanel/Top");
  ASSERT_TRUE(top);
  EXPECT_FLOAT_EQ(RT(panel)->rect().height, 960);
  EXPECT_FLOAT_EQ(RT(top)->anchoredPosition().y, -20);
  // Hanging 20 below the top edge of the screen, 80 high.
  Vector3 corners[4];
  RT(top)->GetWorldCorners(corners);
  // Corner 1 is at the top and corner 0 at the bottom: 960 - 20 = 940, and 940 - 80 = 860.
  EXPECT_NEAR(corners[1].y, 940, 1e-3f);
  EXPECT_NEAR(corners[0].y, 860, 1e-3f);
  auto* img = top->GetComponent<Image>();
  ASSERT_TRUE(img && img->sprite());
  EXPECT_EQ(img->sprite()->name(), "btn_green");
  EXPECT_EQ(img->sprite()->width(), 64);
  EXPECT_EQ(img->type, ImageType::Filled);
  EXPECT_FLOAT_EQ(RT(GameObject::Find("UIRoot/TestPanel/Top/Txt"))->rect().width, 200);

  world.Step(1.0f / 60.0f);
  const auto& ui = world.GetSystem<DrawListSystem>().list.ui;
  ASSERT_EQ(ui.size(), 2u);
  EXPECT_EQ(ui[0].texture, img->sprite()->texture());
  EXPECT_EQ(ui[0].fill, FillMethod::Horizontal);
  EXPECT_EQ(*ui[1].text, "+80");
  EXPECT_EQ(ui[1].alignment, TextAnchor::MiddleCenter);
}

TEST(UITemplateTest, BadRectFieldsAreReportedWithTheirPath) {
  std::string error;
  // The second anchor value is text instead of a number, and the message must give the path down
  // to that field.
  auto t = Template::Parse(R"({"name":"P","rect":{"anchorMin":[0,"x"]}})", "UI/Bad", false, &error);
  EXPECT_FALSE(t);
  EXPECT_NE(error.find("/rect/anchorMin"), std::string::npos) << error;
  // Here the values are numbers, but the rect has no field of this name, so the message must name
  // it.
  t = Template::Parse(R"({"name":"P","rect":{"size":[1,2]}})", "UI/Bad", false, &error);
  EXPECT_FALSE(t);
  EXPECT_NE(error.find("size"), std::string::npos) << error;
}

TEST(UITemplateTest, TheSceneDumpShowsTheUIFields) {
  World world;
  FixtureRoots roots;
  GameObject* canvas = ui_test::MakeCanvas();
  Instantiate(*Resources::LoadTemplate("UI/TestPanel"), &canvas->transform());
  auto doc = nlohmann::json::parse(Inspector::SceneJson());
  const nlohmann::json* top = nullptr;
  const nlohmann::json* txt = nullptr;
  // Iterates by reference because the addresses are kept: they point into doc and stay valid while
  // it lives unchanged.
  for (const auto& o : doc["objects"]) {
    if (o["path"] == "UIRoot/TestPanel/Top") top = &o;
    if (o["path"] == "UIRoot/TestPanel/Top/Txt") txt = &o;
  }
  ASSERT_TRUE(top && txt);
  EXPECT_EQ((*top)["anchoredPosition"], nlohmann::json::array({0.0, -20.0}));
  EXPECT_FLOAT_EQ((*top)["fillAmount"].get<float>(), 0.5f);
  EXPECT_EQ((*top)["sprite"], "btn_green");
  EXPECT_EQ((*txt)["text"], "+80");
  EXPECT_FLOAT_EQ((*top)["position"][1].get<float>(), 940);  // the pivot at the top edge
}
