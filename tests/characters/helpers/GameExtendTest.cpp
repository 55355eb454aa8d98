/*
 * Tests showing and hiding UI screens by component type under a root object. ShowUI loads the
 * template on first use, parents it to the root and reuses that instance later; HideUI looks for
 * an existing one. A screen with its own Show and Hide is switched through them, any other by its
 * active flag. Screens supplies both kinds from temporary prefab files.
 */
#include "src/characters/GameExtend.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "tests/common/TestWorld.h"

namespace {

// A screen with its own Show and Hide, and one without.
class ExtendScreen : public engine::Component {
  ENGINE_COMPONENT(ExtendScreen)
 public:
  // The counters prove that the calls went through the screen's own methods, which the active flag
  // alone could not show.
  int shows = 0;
  int hides = 0;
  void Show() {
    ++shows;
    gameObject().SetActive(true);
  }
  void Hide() {
    ++hides;
    gameObject().SetActive(false);
  }
};
// Registration lets the prefab files below create the component from its type name.
ENGINE_REGISTER_COMPONENT(ExtendScreen, engine::Component) {}

class PlainScreen : public engine::Component {
  ENGINE_COMPONENT(PlainScreen)
};
ENGINE_REGISTER_COMPONENT(PlainScreen, engine::Component) {}

struct Screens {
  testing_support::TestWorld w;
  testing_support::TempDir dir;
  // The resource roots are global, so they are copied before the constructor replaces them; the
  // destructor puts them back while the temporary folder still exists.
  std::vector<std::filesystem::path> saved = engine::Resources::roots();
  UIRoot* root = nullptr;
  Screens() {
    dir.Write("UI/Extend.prefab.json", R"({"name":"Extend","components":[{"type":"ExtendScreen"}]})");
    // Saved inactive, so the test can see that ShowUI switches it on.
    dir.Write("UI/Plain.prefab.json", R"({"name":"Plain","active":false,"components":[{"type":"PlainScreen"}]})");
    engine::Resources::SetRoots({dir.path()});
    root = engine::GameObject::Create("UIRoot")->AddComponent<UIRoot>();
  }
  ~Screens() { engine::Resources::SetRoots(saved); }
};

TEST(GameExtendTest, ShowLoadsAScreenOnceAndShowsItEveryTime) {
  Screens s;
  ExtendScreen* a = GameExtend::ShowUI<ExtendScreen>(s.root, "UI/Extend");
  ASSERT_TRUE(a);
  EXPECT_EQ(&a->transform().parent()->gameObject(), &s.root->gameObject());
  GameExtend::HideUI<ExtendScreen>(s.root);
  EXPECT_FALSE(a->gameObject().activeSelf());
  ExtendScreen* b = GameExtend::ShowUI<ExtendScreen>(s.root, "UI/Extend");
  EXPECT_EQ(a, b);
  // The first call goes through Show as well, so loading and reusing count as two.
  EXPECT_EQ(a->shows, 2);
  EXPECT_EQ(a->hides, 1);
  EXPECT_EQ(s.root->transform().childCount(), 1);
}

TEST(GameExtendTest, AScreenWithoutShowAndHideIsSwitchedByItsActiveFlag) {
  Screens s;
  PlainScreen* p = GameExtend::ShowUI<PlainScreen>(s.root, "UI/Plain");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->gameObject().activeSelf());
  GameExtend::HideUI<PlainScreen>(s.root);
  EXPECT_FALSE(p->gameObject().activeSelf());
}

TEST(GameExtendTest, MissingScreensTemplatesAndRootsAreQuietNoOps) {
  Screens s;
  engine::LogCapture log;
  GameExtend::HideUI<ExtendScreen>(s.root);  // nothing loaded yet
  EXPECT_EQ(s.root->transform().childCount(), 0);
  EXPECT_EQ(GameExtend::ShowUI<ExtendScreen>(s.root, "UI/Nowhere"), nullptr);
  EXPECT_TRUE(log.Mentions("template not found: UI/Nowhere (asked by src/"));
  // A null root gives a null screen even though this template exists.
  EXPECT_EQ(GameExtend::ShowUI<ExtendScreen>(nullptr, "UI/Extend"), nullptr);
  GameExtend::HideUI<ExtendScreen>(nullptr);
}

}  // namespace
