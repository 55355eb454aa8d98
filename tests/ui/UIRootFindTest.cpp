// Screens found by type under the UI root: the first child holding one, subclasses included.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "src/core/UIRoot.h"
#include "tests/common/TestWorld.h"

namespace {

class FindBaseUI : public engine::Component {
  ENGINE_COMPONENT(FindBaseUI)
};
class FindDerivedUI : public FindBaseUI {
  ENGINE_COMPONENT(FindDerivedUI)
};
class FindOtherUI : public engine::Component {
  ENGINE_COMPONENT(FindOtherUI)
};

}  // namespace

ENGINE_REGISTER_COMPONENT(FindBaseUI, engine::Component) {}
// The parent named here matches the C++ base class; a search for FindBaseUI must accept this
// class.
ENGINE_REGISTER_COMPONENT(FindDerivedUI, FindBaseUI) {}
ENGINE_REGISTER_COMPONENT(FindOtherUI, engine::Component) {}

TEST(UIRootFind, FirstChildHoldingTheTypeOrASubclassInChildOrder) {
  testing_support::TestWorld w;
  UIRoot* root = UIRoot::Instance();
  // Each screen becomes a new child of the root, so creation order gives the child order Other,
  // Derived, Base.
  auto screen = [&](const char* name) { return engine::GameObject::CreateUI(name, &root->transform()); };
  engine::GameObject* other = screen("Other");
  auto* otherUi = other->AddComponent<FindOtherUI>();
  engine::GameObject* derived = screen("Derived");
  auto* derivedUi = derived->AddComponent<FindDerivedUI>();
  engine::GameObject* base = screen("Base");
  auto* baseUi = base->AddComponent<FindBaseUI>();

  // Each asked twice: the second answer comes from what the first remembered of each class.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(root->FindUI<FindBaseUI>(), derivedUi) << "a subclass counts, the earlier child wins";
    EXPECT_EQ(root->FindUI<FindDerivedUI>(), derivedUi);
    EXPECT_EQ(root->FindUI<FindOtherUI>(), otherUi);
  }
  // The order is now Other, Base, Derived, so the same search must give a different answer: what
  // is remembered about a class must not fix which child is returned.
  derived->transform().SetAsLastSibling();
  EXPECT_EQ(root->FindUI<FindBaseUI>(), baseUi);
  // Only the component goes; its object stays a child, and the search must pass over it to
  // Derived.
  engine::Destroy(baseUi);
  w.Frames(1);
  EXPECT_EQ(root->FindUI<FindBaseUI>(), derivedUi) << "a destroyed screen is not found";
  // Other comes before Derived and was searched earlier without holding this class, so an old miss
  // on that child must not hide the new component.
  other->AddComponent<FindDerivedUI>();
  EXPECT_EQ(root->FindUI<FindDerivedUI>()->gameObject().name(), "Other") << "a class met again on another child";
}
