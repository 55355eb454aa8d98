// The hub and its screens against the real NFT service, driven by taps on UI paths as a person
// would: the daily check-in, an e-mail bound with the code from the development mailbox, a new
// avatar, VXT exchanged into USDC and part of it withdrawn, and the log-out.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/CredentialStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "src/game/GameMain.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Tasks.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFT_AssetItem.h"
#include "src/nft/screens/NFT_Blance.h"
#include "src/nft/screens/NFT_Main.h"
#include "src/nft/screens/NFT_Profile.h"
#include "src/nft/screens/NFT_User.h"
#include "tests/common/BootedGame.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/nft/NftFixture.h"

namespace {

using engine::CredentialStore;
using engine::UISystem;

// Boots the game against a running NFT service, taps and types through its screens, and checks
// each outcome twice where it can: on the screen and by a direct call to the service. A step goes
// through a UI path, waits by running world frames until a condition holds, then reads a label or
// asks the API. The frames drive both the screens and the pending replies, so nothing may block
// while waiting for an answer. The steps share one account and build on each other: each section
// closes its screens so that the next can start from the hub.
struct HubGame {
  nft_test::RealService service;
  std::unique_ptr<testing_support::BootedGame> g;

  void Boot() {
    // Must come before the game is built, since the log-out checks at the end read the stored
    // wallet record through this backend.
    CredentialStore::SetBackend(CredentialStore::Backend::File);
    GameConfig c;
    c.resources = {service.client()};
    g = std::make_unique<testing_support::BootedGame>(c);
  }
  // The game goes first, while the service and the File backend it was started with are still in
  // place; only then is the backend set back for later tests in this process.
  ~HubGame() {
    g.reset();
    CredentialStore::SetBackend(CredentialStore::Backend::Auto);
  }
  bool StepUntil(const std::function<bool()>& done, float seconds = 15) {
    // The limit is counted in steps, 60 to a second: the default 15 seconds is at most 900 steps,
    // however long they take by the clock.
    return net_test::StepUntil(*g->world, done, static_cast<int>(seconds * 60));
  }
  static bool Shown(const std::string& path) { return UISystem::FindByPath(path) != nullptr; }
  // False means the path never came up. A tap that is refused still returns true, but is recorded
  // as a failure by the EXPECT. The two frames afterwards let the screen act on the tap before the
  // caller looks.
  bool TapWhenShown(const std::string& path) {
    if (!StepUntil([&] { return Shown(path); })) {
      ADD_FAILURE() << "not on screen: " << path;
      return false;
    }
    EXPECT_TRUE(UISystem::Tap(path)) << path;
    g->Frames(2);
    return true;
  }
  // Sets the field's whole text at once, not key by key. The ASSERT leaves only this helper: when
  // the path is missing, the test is marked as failed but the caller carries on.
  void Type(const std::string& path, const std::string& text) {
    engine::GameObject* go = UISystem::FindByPath(path);
    ASSERT_TRUE(go) << path;
    go->GetComponent<engine::InputField>()->SetText(text);
  }
  static std::string TextAt(const std::string& path) {
    engine::GameObject* go = UISystem::FindByPath(path);
    auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // The newest code the service mailed.
  std::string MailedCode() const {
    // The mailbox command needs the service's data folder, which is the parent of the client
    // folder given to the game.
    std::string folder = service.client().parent_path().string();
    const char* build = std::getenv("CHASERUN_BUILD_DIR");
    std::string exe = std::string(build ? build : ".") + "/nft-service";
    FILE* p = popen(("\"" + exe + "\" mailbox --data-dir \"" + folder + "\" --last 1").c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    std::smatch m;
    // The word boundaries accept exactly six digits standing alone: 123456 matches, while a longer
    // run such as 1234567 does not. Without a match the result is empty, which the caller's check
    // on the length catches.
    return std::regex_search(out, m, std::regex("\\b([0-9]{6})\\b")) ? m[1].str() : "";
  }
  template <class R>
  std::optional<R> Call(const std::function<void(NFT::ResultCallback<R>)>& start) {
    // Turns a callback API into a plain return value. The wait goes through StepUntil, so the game
    // keeps running until the reply arrives. Callers must test the optional before they read it.
    return nft_test::AwaitReply<R>([&](const std::function<bool()>& done, float s) { return StepUntil(done, s); }, start);
  }
  std::string Spending(const std::string& asset) {
    auto r = Call<NFT::API::Withdraw::WithdrawAssetsBalanceResult>(
        [](auto cb) { NFT::API::Withdraw::Instance().Withdraw_AssetsBalance(cb); });
    if (r && r->data)
      for (const auto& b : *r->data)
        if (b.assetsType == asset) return b.balance;
    return "<none>";
  }
  std::string Wallet(const std::string& asset) {
    auto r = Call<NFT::API::Wallet::WalletBlanceResult>([](auto cb) { NFT::API::Wallet::Instance().Wallet_Balance(cb); });
    if (r && r->data)
      for (const auto& b : *r->data)
        if (b.asset == asset) return b.balance;
    return "<none>";
  }
  size_t CheckIns() {
    auto r = Call<NFT::API::Tasks::TasksRecordsResult>(
        [](auto cb) { NFT::API::Tasks::Instance().Tasks_Records("1", "0", "500", cb); });
    // 999 stands for a failed call, so that it can't be taken for zero or one check-in.
    return r && r->data ? r->data->list.size() : 999;
  }
  // The text of a balance row: FreeText of the row of `asset` under `root`.
  static std::string RowAmount(engine::Transform* root, const std::string& asset) {
    for (engine::Transform* t : root->children())
      if (auto* item = t->gameObject().GetComponent<NFT::NFT_AssetItem>())
        if (t->gameObject().activeSelf() && item->NameText->text == asset) return item->FreeText->text;
    return "<none>";
  }
};

TEST(NftHubScenario, CheckInBindAnEmailChangeTheAvatarExchangeWithdrawAndLogOut) {
  HubGame p;
  if (!p.service.up()) GTEST_SKIP() << "nft-service is not built here";
  p.Boot();
  ASSERT_TRUE(p.TapWhenShown("NFT_WalletCreate/RegisterBtn"));
  ASSERT_TRUE(p.TapWhenShown("NFT_WalletRegister/CompleteBtn"));
  ASSERT_TRUE(p.StepUntil([] { return HubGame::Shown("MainUI/NFT_Main/SignInBtn"); }, 20)) << "the hub on the HUD";
  const std::string address = NFT::NFTServer::Instance()->LoginData()->walletAddress;
  // A new player's welcome gift comes first.
  ASSERT_TRUE(p.TapWhenShown("NFT_Gift/Panel/CLAIMBtn"));
  ASSERT_TRUE(p.StepUntil([] { return !HubGame::Shown("NFT_Gift"); }));

  // The calendar: opened by itself after the gift, else from the hub. One check-in, then the
  // close's check-in of the same day is refused by the service.
  if (!p.StepUntil([] { return HubGame::Shown("NFT_SignIn/CloseBtn"); }, 3)) {
    ASSERT_TRUE(p.TapWhenShown("MainUI/NFT_Main/SignInBtn"));
  }
  // State/2 is the mark on a day still to be claimed, and State/0 replaces it after the tap below.
  // The text built after it is for the failure message: the NFT_ screens under each root, + for
  // active and - for inactive, then the names of the day buttons.
  ASSERT_TRUE(p.StepUntil([] { return HubGame::Shown("NFT_SignIn/Days/curBtn/State/2"); })) << [] {
    std::string s;
    for (engine::GameObject* r : engine::World::Current().roots())
      for (engine::Transform* c : r->transform().children())
        if (c->gameObject().name().rfind("NFT_", 0) == 0)
          s += c->gameObject().name() + (c->gameObject().activeInHierarchy() ? "+ " : "- ");
    if (engine::GameObject* d = UISystem::FindByPath("NFT_SignIn/Days"))
      for (engine::Transform* b : d->transform().children()) s += b->gameObject().name() + " ";
    return s;
  }();
  EXPECT_EQ(HubGame::TextAt("NFT_SignIn/Days/curBtn/RewardText"), "100");
  ASSERT_TRUE(p.TapWhenShown("NFT_SignIn/Days/curBtn"));
  ASSERT_TRUE(p.StepUntil([] { return HubGame::Shown("NFT_SignIn/Days/curBtn/State/0"); }));
  EXPECT_EQ(p.CheckIns(), 1u);
  ASSERT_TRUE(p.TapWhenShown("NFT_SignIn/CloseBtn"));
  ASSERT_TRUE(p.TapWhenShown("NFT_BuyTips/Panel/CloseBtn"));
  auto again = p.Call<NFT::API::Tasks::TasksDoResult>([](auto cb) { NFT::API::Tasks::Instance().Tasks_Do("1", cb); });
  // A reply has to arrive before its refusal means anything. The count is then read again to show
  // that the refused call added no record.
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->success) << "a second check-in the same day";
  EXPECT_EQ(p.CheckIns(), 1u);

  // An e-mail, with the code from the development mailbox.
  ASSERT_TRUE(p.TapWhenShown("MainUI/NFT_Main/HeadBtn"));
  ASSERT_TRUE(p.TapWhenShown("NFT_User/EmailBtn"));
  p.Type("NFT_BindEmail/EmailInput", "runner@example.org");
  ASSERT_TRUE(p.TapWhenShown("NFT_BindEmail/SendCodeBtn"));
  // The countdown appears once the code was asked for, so the mailbox is read only after this
  // wait.
  ASSERT_TRUE(p.StepUntil([] { return HubGame::Shown("NFT_BindEmail/TimingText"); }));
  const std::string code = p.MailedCode();
  ASSERT_EQ(code.size(), 6u);
  p.Type("NFT_BindEmail/CodeInput", code);
  ASSERT_TRUE(p.TapWhenShown("NFT_BindEmail/BindBtn"));
  ASSERT_TRUE(p.StepUntil([] { return !HubGame::Shown("NFT_BindEmail"); }));
  EXPECT_EQ(HubGame::TextAt("NFT_User/EmailBtn/EmailText"), "runner@example.org");

  // A new avatar: the hub's picture changes.
  NFT::NFT_Main* hub = NFT::NFT_Main::Instance();
  ASSERT_TRUE(hub);
  // The old sprite is taken only once the icon is active, because the later check compares sprite
  // pointers and needs the real starting picture.
  ASSERT_TRUE(p.StepUntil([&] { return hub->HeadIcon->gameObject().activeSelf(); }));
  const engine::Sprite* before = hub->HeadIcon->sprite();
  ASSERT_TRUE(p.TapWhenShown("NFT_User/HeadIconBtn"));
  auto* picker = NFT::NFTScreenBase::Find<NFT::NFT_Profile>();
  ASSERT_TRUE(picker);
  // The avatar buttons arrive after the screen opens, and the second one, index 1, is pressed
  // below.
  ASSERT_TRUE(p.StepUntil([&] { return picker->ButtonsRoot->children().size() >= 2; }));
  picker->ButtonsRoot->children()[1]->gameObject().GetComponent<engine::Button>()->Press();
  // The awaited log line says that the avatar was set. The hub's icon may follow later, so it has
  // a wait of its own.
  ASSERT_TRUE(p.StepUntil([&] { return p.g->Logged("设置头像成功"); }));
  ASSERT_TRUE(p.StepUntil([&] { return hub->HeadIcon->gameObject().activeSelf() && hub->HeadIcon->sprite() != before; }));
  ASSERT_TRUE(p.TapWhenShown("NFT_Profile/CloseBtn"));
  ASSERT_TRUE(p.TapWhenShown("NFT_User/CloseBtn"));

  // 50000 VXT granted, 40000 exchanged into USDC, 1.5 USDC withdrawn with the quoted fee.
  ASSERT_EQ(p.service.Admin("grant " + address + " VXT 50000"), 0);
  // Read after the grant, so the row on the balance screen has to reach the new figure.
  const std::string vxt = p.Spending("VXT");
  ASSERT_TRUE(p.TapWhenShown("MainUI/NFT_Main/CoinBtn"));
  auto* balance = NFT::NFTScreenBase::Find<NFT::NFT_Blance>();
  ASSERT_TRUE(balance);
  ASSERT_TRUE(p.StepUntil([&] { return HubGame::RowAmount(balance->AssetsListRoot.get(), "VXT") == vxt; }));
  ASSERT_TRUE(p.TapWhenShown("NFT_Blance/Centralization/ExchangeBNBBtn"));
  ASSERT_TRUE(
      p.StepUntil([] { return HubGame::TextAt("NFT_Trade/Panel/RateText").find("10000VXT") != std::string::npos; }));
  ASSERT_TRUE(p.StepUntil([] { return HubGame::TextAt("NFT_Trade/Panel/FormBlanceText").rfind("Balance:", 0) == 0; }));
  p.Type("NFT_Trade/Panel/From/FormInput", "40000");
  p.g->Frames(2);
  ASSERT_TRUE(p.TapWhenShown("NFT_Trade/Panel/TradeBtn"));
  ASSERT_TRUE(p.StepUntil([] { return HubGame::Shown("NFT_QuestionMarkTips/CloseBtn"); }));
  EXPECT_EQ(HubGame::TextAt("NFT_QuestionMarkTips/ContextText"), "Exchange Success");
  ASSERT_TRUE(p.TapWhenShown("NFT_QuestionMarkTips/CloseBtn"));
  ASSERT_TRUE(p.TapWhenShown("NFT_Trade/Panel/CloseBtn"));
  const std::string usdc = p.Spending("USDC");
  ASSERT_TRUE(p.StepUntil([&] { return HubGame::RowAmount(balance->AssetsListRoot.get(), "USDC") == usdc; }))
      << "the balance screen refreshed on the exchange's close: " << usdc;

  ASSERT_TRUE(p.TapWhenShown("NFT_Blance/Centralization/SpendingTransferBtn"));
  ASSERT_TRUE(p.StepUntil([&] { return HubGame::TextAt("NFT_Transfer/Available/AvailableText") == usdc; }));
  p.Type("NFT_Transfer/AmountInput", "1.5");
  ASSERT_TRUE(p.TapWhenShown("NFT_Transfer/TranferBtn"));
  ASSERT_TRUE(p.StepUntil([] { return HubGame::TextAt("NFT_TransferConfirm/Fee/FeeText") != ""; }));
  // The fee is 1 % of 1.5, so 0.015, and it comes out of the amount: 1.5 - 0.015 = 1.485 is what
  // the wallet must hold further down.
  EXPECT_EQ(HubGame::TextAt("NFT_TransferConfirm/TransferText"), "1.5 USDC");
  const std::string fee = HubGame::TextAt("NFT_TransferConfirm/Fee/FeeText");
  EXPECT_EQ(fee, "0.015 USDC") << "1 % of the amount";
  ASSERT_TRUE(p.TapWhenShown("NFT_TransferConfirm/ConfirmBtn"));
  ASSERT_TRUE(p.StepUntil([] { return !HubGame::Shown("NFT_TransferConfirm"); }));
  EXPECT_EQ(HubGame::TextAt("NFT_QuestionMarkTips/ContextText"), "1.5 USDC, fee 0.015 USDC")
      << "the transfer says it went";
  ASSERT_TRUE(p.TapWhenShown("NFT_QuestionMarkTips/CloseBtn"));
  ASSERT_TRUE(p.TapWhenShown("NFT_Transfer/CloseBtn"));
  balance->Show();
  const std::string spendingAfter = p.Spending("USDC");
  const std::string walletAfter = p.Wallet("USDC");
  EXPECT_EQ(walletAfter, "1.485");
  // Both lists have to agree with the service in the same step, the spending row and the wallet
  // row.
  ASSERT_TRUE(p.StepUntil([&] {
    return HubGame::RowAmount(balance->AssetsListRoot.get(), "USDC") == spendingAfter &&
           HubGame::RowAmount(balance->WalletListRoot.get(), "USDC") == walletAfter;
  })) << spendingAfter
      << " " << walletAfter;
  ASSERT_TRUE(p.TapWhenShown("NFT_Blance/CloseBtn"));

  // Log-out: no record, no login, and the start-up opens the onboarding again.
  ASSERT_TRUE(p.TapWhenShown("MainUI/NFT_Main/HeadBtn"));
  ASSERT_TRUE(p.TapWhenShown("NFT_User/LogoutBtn"));
  // It asks first, offers the phrase, and clears only on the second, explicit yes.
  ASSERT_TRUE(p.TapWhenShown("NFT_ForgetWallet/ShowPhraseBtn"));
  ASSERT_TRUE(p.StepUntil([] { return HubGame::Shown("NFT_Backup/CloseBtn"); }));
  ASSERT_TRUE(p.TapWhenShown("NFT_Backup/CloseBtn"));
  ASSERT_TRUE(p.TapWhenShown("NFT_ForgetWallet/ForgetBtn"));
  p.g->Frames(2);
  // After the first yes both the login in memory and the stored record must still be there. The
  // same two are checked again, as gone, after SureBtn.
  EXPECT_TRUE(NFT::NFTServer::Instance()->LoginData());
  EXPECT_TRUE(CredentialStore::LoadNow(NFT::NFTServer::kWalletKey));
  EXPECT_EQ(HubGame::TextAt("NFT_ForgetWallet/TitleText"), "ARE YOU SURE?");
  ASSERT_TRUE(p.TapWhenShown("NFT_ForgetWallet/SureBtn"));
  // Marks the end of the log after the second yes, so a failure prints only what came later, at
  // most 40 lines of up to 160 characters.
  const size_t logged = p.g->log.lines().size();
  ASSERT_TRUE(p.StepUntil([] { return HubGame::Shown("NFT_WalletCreate/RegisterBtn"); }, 20)) << [&] {
    std::string s;
    auto lines = p.g->log.lines();
    for (size_t i = logged; i < lines.size() && i < logged + 40; ++i) s += lines[i].text.substr(0, 160) + "\n";
    return s;
  }();
  EXPECT_FALSE(NFT::NFTServer::Instance()->LoginData());
  EXPECT_FALSE(CredentialStore::LoadNow(NFT::NFTServer::kWalletKey));
  // Each comparison adds 0 or 1. More than one UIRoot would mean that the onboarding was opened
  // beside the old interface and not in its place.
  int uiRoots = 0;
  for (engine::GameObject* r : engine::World::Current().roots()) uiRoots += r->name() == "UIRoot";
  EXPECT_EQ(uiRoots, 1);
}

}  // namespace
