// The guide shows a labelled button for each entry of its config, and each button opens its
// page on the service the client is set up for.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTTips.h"
#include "src/nft/screens/NFT_GuideFlow.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_screens_test {
namespace {

TEST_F(NftScreens, TheGuideShowsEachEntryByNameAndItsButtonOpensItsPage) {
  const auto& guides = NFT::GuideFlowConfig::Instance().GameList;
  ASSERT_FALSE(guides.empty());
  auto* guide = Open<NFT::NFT_GuideFlow>();
  ASSERT_TRUE(guide);
  Settle();
  engine::Transform* root = guide->ButtonsRoot.get();
  ASSERT_TRUE(root);
  std::vector<engine::GameObject*> buttons;
  for (engine::Transform* c : root->children())
    if (c->gameObject().activeSelf()) buttons.push_back(&c->gameObject());
  ASSERT_EQ(buttons.size(), guides.size());
  for (size_t i = 0; i < guides.size(); ++i) {
    SCOPED_TRACE(guides[i].name);
    engine::Transform* name = buttons[i]->transform().Find("NameBack/Name");
    ASSERT_TRUE(name);
    EXPECT_EQ(TextOf(name->gameObject().GetComponent<engine::Text>()), guides[i].name);
  }
  // Each opens its page on the service the client talks to.
  for (size_t i = 0; i < guides.size(); ++i) {
    SCOPED_TRACE(guides[i].name);
    ASSERT_EQ(guides[i].url.rfind("/guide/", 0), 0u);
    opened.clear();
    buttons[i]->GetComponent<engine::Button>()->Press();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], service.Url(guides[i].url));
  }
}

}  // namespace
}  // namespace nft_screens_test
