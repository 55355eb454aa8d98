/*
 * Builds small scenes and checks the JSON that Inspector makes of them, both as a string and as a
 * file. Objects are looked up by their slash-separated path, and the values compared are world
 * placement, active flags, tag, layer and whatever components add through DumpFields.
 */
#include "engine/core/Inspector.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::GameObject;
using json = nlohmann::json;

// Stands in for a real component and writes one text, one number and one vector. The text is not
// ASCII, to show that UTF-8 survives the dump, and 0.25 is exact in binary, so it can be compared
// with ==.
class CoreDumped : public engine::Component {
  ENGINE_COMPONENT(CoreDumped)
 public:
  void DumpFields(engine::DumpWriter& w) const override {
    w.Field("text", "得分 12");
    w.Field("fillAmount", 0.25f);
    w.Field("anchoredPosition", engine::Vector2{3, 4});
  }
};
ENGINE_REGISTER_COMPONENT(CoreDumped, engine::Component) {}

// The result points into doc and is valid only as long as doc is; it is null when no object has
// the path.
const json* ByPath(const json& doc, const std::string& path) {
  for (const json& o : doc["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

TEST(InspectorTest, SceneJsonListsEveryObjectWithItsPathActiveFlagsAndWorldPlacement) {
  engine::World world;
  GameObject* root = GameObject::Create("Root");
  root->transform().SetPosition({1, 2, 3});
  root->SetTag("Player");
  GameObject* hidden = GameObject::Create("Hidden", &root->transform());
  hidden->transform().SetLocalPosition({0, 0, 1});
  hidden->transform().SetLocalEulerAngles({0, 90, 0});
  GameObject* leaf = GameObject::Create("Leaf", &hidden->transform());
  leaf->transform().SetLocalPosition({0, 0, 2});
  leaf->AddComponent<CoreDumped>();
  hidden->SetActive(false);
  GameObject::Create("Other")->SetLayer(5);
  world.StepFrames(3, 1.0f / 60.0f);

  json doc = json::parse(engine::Inspector::SceneJson());
  EXPECT_EQ(doc["frame"], 3);
  ASSERT_EQ(doc["objects"].size(), 4u);
  std::vector<std::string> order;
  for (const json& o : doc["objects"]) order.push_back(o["path"]);
  // Depth first: each parent comes right before its own children, and roots follow in order of
  // creation.
  EXPECT_EQ(order, (std::vector<std::string>{"Root", "Root/Hidden", "Root/Hidden/Leaf", "Other"}));

  const json* r = ByPath(doc, "Root");
  EXPECT_EQ((*r)["active"], true);
  EXPECT_EQ((*r)["tag"], "Player");
  EXPECT_EQ((*r)["position"], json::parse("[1.0, 2.0, 3.0]"));
  const json* h = ByPath(doc, "Root/Hidden");
  EXPECT_EQ((*h)["active"], false);
  EXPECT_EQ((*h)["activeInHierarchy"], false);
  const json* l = ByPath(doc, "Root/Hidden/Leaf");
  EXPECT_EQ((*l)["active"], true);
  EXPECT_EQ((*l)["activeInHierarchy"], false);
  // Two ahead of a parent that faces +x.
  EXPECT_NEAR((*l)["position"][0].get<float>(), 3, 1e-4);
  // Hidden sits at (1, 2, 3) + (0, 0, 1) = (1, 2, 4). Its 90 degree yaw turns the leaf's local (0,
  // 0, 2) into (2, 0, 0), giving (3, 2, 4).
  EXPECT_NEAR((*l)["position"][1].get<float>(), 2, 1e-4);
  EXPECT_NEAR((*l)["position"][2].get<float>(), 4, 1e-4);
  EXPECT_NEAR((*l)["euler"][1].get<float>(), 90, 1e-3);
  EXPECT_EQ((*l)["text"], "得分 12");
  EXPECT_EQ((*l)["fillAmount"], 0.25);
  EXPECT_EQ((*l)["anchoredPosition"], json::parse("[3.0, 4.0]"));
  EXPECT_EQ((*l)["components"], json::parse(R"(["Transform", "CoreDumped"])"));
  // The layer set as number 5 is written by name.
  EXPECT_EQ((*ByPath(doc, "Other"))["layer"], "UI");
}

TEST(InspectorTest, WritesTheDumpToAFileAndReportsAnUnwritableOne) {
  engine::World world;
  GameObject::Create("Only");
  testing_support::TempDir dir;
  ASSERT_TRUE(engine::Inspector::WriteScene((dir / "scene.json").string()));
  std::string text;
  ASSERT_TRUE(engine::Resources::ReadFile(dir / "scene.json", text));
  EXPECT_EQ(json::parse(text)["objects"][0]["path"], "Only");
  // Created after the successful write, so any captured line comes from the failing one.
  engine::LogCapture log;
  EXPECT_FALSE(engine::Inspector::WriteScene((dir / "no/such/folder/scene.json").string()));
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
