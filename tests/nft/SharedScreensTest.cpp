// The opening screen's timing and the shared tip and community screens, on the real templates.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/core/UIRoot.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTTips.h"
#include "src/nft/screens/NFT_Community.h"
#include "src/nft/screens/NFT_OpenScreen.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "tests/common/BootedGame.h"

namespace {

using testing_support::BootedGame;

TEST(NftOpenScreen, ItStaysFourSecondsHoldsItsLastFrameAndCompletesOnce) {
  BootedGame g;
  auto* open = NFT::NFTScreenBase::OpenFresh<NFT::NFT_OpenScreen>();
  ASSERT_TRUE(open);
  ASSERT_FALSE(open->loadImages.empty());
  // The Ref turns false once the screen is destroyed, so the loop below can ask for it without
  // touching a dead object through the raw pointer.
  engine::Ref<NFT::NFT_OpenScreen> ref(open);
  int completions = 0;
  open->OnComplete = [&] { ++completions; };
  // The four seconds count from the opening, not from Close, which comes half a second later.
  double shown = engine::Time::timeAsDouble;
  g.Seconds(0.5f);  // the check decides early
  open->Close();
  open->Close();  // a second close while the first waits changes nothing
  g.Seconds(2.0f);
  // The animation (under a second) holds its last frame.
  EXPECT_EQ(open->loadingImage->sprite()->path(), open->loadImages.back());
  EXPECT_EQ(completions, 0);
  while (ref && engine::Time::timeAsDouble < shown + 5) g.Frames(1);
  EXPECT_FALSE(ref);
  // Time moves in whole frames of 1/60 s, so the end may be seen about a frame off. The tolerance
  // of 1.5 frames is 25 ms.
  EXPECT_NEAR(engine::Time::timeAsDouble - shown, 4.0, 1.5 / 60);
  EXPECT_EQ(completions, 1);
  // One more second shows that the second Close left no callback waiting.
  g.Seconds(1);
  EXPECT_EQ(completions, 1);
}

TEST(NftOpenScreen, ScreensOpenedWhileItIsUpGoBelowIt) {
  BootedGame g;
  auto* open = NFT::NFTScreenBase::OpenFresh<NFT::NFT_OpenScreen>();
  ASSERT_TRUE(open);
  NFT::NFT_QuestionMarkTips::ShowTips("TIPS", "coming soon...", false);
  g.Frames(1);
  // The last child of the root is the topmost one, so the dialog opened later must have been put
  // before the opening screen.
  EXPECT_EQ(UIRoot::Instance()->transform().children().back(), &open->transform());
}

TEST(NftTips, TheDialogShowsATableEntryOrNothingAndOpensTheCommunity) {
  BootedGame g;
  std::vector<std::string> opened;
  // Links are recorded in place of being opened. The lambda holds a reference to the local list,
  // so the opener has to be taken out again before the test returns.
  engine::Device::SetUrlOpener([&](const std::string& url) {
    opened.emplace_back(url);
    return true;
  });
  const NFT::NFTTips::Tips* entry = NFT::NFTTips::Instance().Find(1001);
  ASSERT_TRUE(entry);
  for (int id : {1001, 1002, 1003, 1004}) EXPECT_TRUE(NFT::NFTTips::Instance().Find(id)) << id;

  auto* tips = NFT::NFT_QuestionMarkTips::ShowTips(1001, true);
  ASSERT_TRUE(tips);
  EXPECT_EQ(tips->TitelText->text, entry->titel);
  EXPECT_EQ(tips->ContextText->text, entry->context);
  EXPECT_TRUE(tips->FuncBtn->gameObject().activeSelf());
  tips->FuncBtn->Press();
  EXPECT_EQ(opened, std::vector<std::string>{NFT::NFTConfig::Instance().discord});

  // The same dialog, found again, now empty for an id the table lacks.
  EXPECT_EQ(NFT::NFT_QuestionMarkTips::ShowTips(9999, false), tips);
  EXPECT_EQ(tips->TitelText->text, "");
  EXPECT_EQ(tips->ContextText->text, "");
  EXPECT_FALSE(tips->FuncBtn->gameObject().activeSelf());
  engine::Ref<NFT::NFT_QuestionMarkTips> ref(tips);
  // The press closes the dialog, and the frame after it lets the destruction take effect before
  // the Ref is asked.
  tips->CloseBtn->Press();
  g.Frames(1);
  EXPECT_FALSE(ref);

  // Drops the link the dialog opened, so that the comparison below sees just the three presses, in
  // their order.
  opened.clear();
  auto* community = NFT::NFTScreenBase::Open<NFT::NFT_Community>();
  ASSERT_TRUE(community);
  community->DiscardBtn->Press();
  community->TelegramBtn->Press();
  community->TweitterBtn->Press();
  const auto& config = NFT::NFTConfig::Instance();
  EXPECT_EQ(opened, (std::vector<std::string>{config.discord, config.telegram, config.twitter}));
  g.Frames(1);
  EXPECT_TRUE(NFT::NFTScreenBase::Find<NFT::NFT_Community>());  // it never closes by itself
  engine::Device::SetUrlOpener(nullptr);
}

}  // namespace
