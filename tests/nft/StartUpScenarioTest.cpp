// The real start scene booted headless with the NFT layer on, against a scripted loopback
// service: the opening screen, the notices, the login of a stored wallet and the onboarding.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Inspector.h"
#include "engine/core/Time.h"
#include "engine/net/CredentialStore.h"
#include "engine/platform/Device.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "src/core/UIRoot.h"
#include "src/game/GameMain.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_Backup.h"
#include "src/nft/screens/NFT_CopyTips.h"
#include "src/nft/screens/NFT_OpenScreen.h"
#include "src/nft/screens/NFT_WalletCreate.h"
#include "src/nft/screens/NFT_WalletRegister.h"
#include "tests/common/BootedGame.h"
#include "tests/nft/NftFixture.h"

namespace {

using engine::CredentialStore;
using engine::UISystem;
using nft_test::FakeService;
using Response = FakeService::Response;

// One key pair is made on first use and shared by the tests that build an NftGame, so the cost of
// generating RSA keys is paid once per process, not once per booted game.
const nft_test::TestKeyPair& Keys() {
  static nft_test::TestKeyPair keys;
  return keys;
}

// The wallet record as JSON text, in the form SaveNow writes it for a stored wallet. Tests compare
// what LoadNow returns with this whole string, so a record that was rewritten, even with the same
// words in it, fails them. The address and words are compile-time constants, so building it at
// namespace scope does not depend on initialization order.
const std::string kStoredRecord = std::string(R"({"code":"0","msg":"","success":true,"data":{"walletAddress":")") +
                                  FakeService::kAddress + R"(","words":")" + FakeService::kWords + R"("}})";

// The game with the NFT layer on, pointed at the scripted service.
struct NftGame {
  // Members go in reverse order, and the game uses both the service and the content folder while
  // it runs. Keep `g` declared last so that neither disappears under it.
  FakeService service;
  testing_support::TempDir content;
  std::unique_ptr<testing_support::BootedGame> g;

  // `version` is the number the service's forceUpdateMinVersion is held against; the default of
  // 100 is what the status cases below count from. The credential backend is a process-wide
  // setting, so it is set here, before Boot can save a record, and put back in the destructor.
  explicit NftGame(long long version = 100) {
    nft_test::WriteConfig(content, service.BaseUrl(), Keys().xml(), version);
    CredentialStore::SetBackend(CredentialStore::Backend::File);
  }
  ~NftGame() {
    // The game has to go while the File backend is still selected. Left to the member destructors,
    // it would be torn down after the next line had already switched back to Auto.
    g.reset();
    CredentialStore::SetBackend(CredentialStore::Backend::Auto);
  }
  // Boots; a stored wallet is written before the first frame, as a previous run left it.
  void Boot(bool storedWallet = false) {
    // Replies that the start-up should see must be scripted before this call. The game is built
    // before the record is saved because the store keeps its file in the game's own data folder. A
    // failed save is a fatal failure, but ASSERT only leaves Boot, so the calling test still runs
    // on.
    GameConfig c;
    c.resources = {content.path()};
    g = std::make_unique<testing_support::BootedGame>(c);
    if (storedWallet) {
      ASSERT_TRUE(CredentialStore::SaveNow(NFT::NFTServer::kWalletKey, kStoredRecord));
    }
  }
  // Converts seconds of game time to steps at 60 a second, so the default of 10 allows 600 steps.
  // It returns false when they run out; wrap it in ASSERT_TRUE where later lines need the state
  // waited for.
  bool StepUntil(const std::function<bool()>& done, float seconds = 10) {
    return net_test::StepUntil(*g->world, done, static_cast<int>(seconds * 60));
  }
  // Looks the object up by its path at this moment, so a button's path stops matching as soon as
  // its screen is gone.
  static bool Shown(const std::string& path) { return UISystem::FindByPath(path) != nullptr; }
  // The instance is checked first because the game may not have been created yet while the
  // onboarding is open. The tests use this as the sign that the start-up check has finished and
  // called back.
  static bool HudUp() { return GameMain::HasInstance() && GameMain::Instance()->mainUI(); }
  // A path that cannot be tapped is reported but does not end the test. The frame stepped
  // afterwards lets the tap take effect before the caller looks at the screen.
  void Tap(const std::string& path) {
    EXPECT_TRUE(UISystem::Tap(path)) << path;
    g->Frames(1);
  }
  static std::string TextAt(const std::string& path) {
    engine::GameObject* go = UISystem::FindByPath(path);
    auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Reads from the game's data folder. A file that cannot be opened gives an empty string, so a
  // check that something is absent means little unless another check shows that the file has
  // content.
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(g->data.path() / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST(NftStartUpScenario, AFreshPlayerSeesTheOpeningScreenForFourSecondsThenTheWalletCreation) {
  NftGame n;
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_OpenScreen"); }));
  // This is game time, not wall time, so a slow machine does not stretch the measured wait.
  double shownAt = engine::Time::timeAsDouble;
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/RegisterBtn"); }));
  double waited = engine::Time::timeAsDouble - shownAt;
  // The opening screen is only noticed between steps, so its start may be read up to one frame
  // late: 4 - 1/60 is about 3.98 s. The upper bound of 4.1 s leaves about six frames for the next
  // screen to open.
  EXPECT_GE(waited, 4.0 - 1.0 / 60);
  EXPECT_LT(waited, 4.0 + 0.1);
  EXPECT_FALSE(NftGame::Shown("NFT_OpenScreen"));
  EXPECT_EQ(n.service.count("server:status"), 1);
  EXPECT_TRUE(n.g->Logged("新用户开始注册钱包"));
  // The game waits behind the onboarding.
  n.g->Seconds(2);
  // Two more seconds have passed with the creation screen untouched, so this shows that the game
  // is held back by the player's choice and not by a short delay.
  EXPECT_FALSE(NftGame::HudUp());
}

// Both notice cases have a stored wallet and still expect no login, so the notice must stop the
// login while letting the game start. The version check is strict: with version 100, a minimum of
// 101 forces the update and a minimum of 100 does not. The 500 reply carries a body that says
// "stop", which must be ignored because the request itself failed.
TEST(NftStartUpScenario, TheServiceStatusDecidesWhatFollowsTheOpeningScreen) {
  struct Case {
    const char* name;
    Response status;
    bool storedWallet;
    const char* screen;  // shown once the opening screen is gone
    bool hud;            // the game started (the check called back)
    int logins;
  } cases[] = {
      {"stopped, with a stored wallet", FakeService::Ok(R"({"status":"stop","forceUpdateMinVersion":1})"), true,
       "NFT_ForceStop/DetailsBtn", true, 0},
      {"a newer minimum version", FakeService::Ok(R"({"status":"running","forceUpdateMinVersion":101})"), true,
       "NFT_ForceUpdate/UpdateBtn", true, 0},
      {"the minimum equal to the version", FakeService::Ok(R"({"status":"running","forceUpdateMinVersion":100})"), false,
       "NFT_WalletCreate/RegisterBtn", false, 0},
      {"no status reply", Response{500, R"({"success":true,"data":{"status":"stop"}})"}, false,
       "NFT_WalletCreate/RegisterBtn", false, 0},
      {"a refused status", FakeService::Failed("busy"), false, "NFT_WalletCreate/RegisterBtn", false, 0},
  };
  // Each case builds its own game and service, so request counts start from zero. A failed ASSERT
  // in one case leaves the whole test, and the cases after it do not run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NftGame n;
    // Must come before Boot, since the status is requested during the start-up.
    n.service.Reply("server:status", c.status);
    n.Boot(c.storedWallet);
    ASSERT_TRUE(n.StepUntil([&] { return NftGame::Shown(c.screen); }));
    EXPECT_FALSE(NftGame::Shown("NFT_OpenScreen"));
    // Gives a login or a HUD that should not come a second in which to show itself before the
    // absence checks below.
    n.g->Seconds(1);
    EXPECT_EQ(NftGame::HudUp(), c.hud);
    EXPECT_EQ(n.service.count("wallet:login"), c.logins);
    EXPECT_FALSE(NFT::NFTServer::Instance()->LoginData());
    if (c.hud) {
      // The notice stays on top of the game's screens; its button only closes it.
      engine::Transform& root = UIRoot::Instance()->transform();
      // The last child of the UI root is the topmost one. The path is cut at its first slash to
      // get the screen itself, so "NFT_ForceStop/DetailsBtn" becomes "NFT_ForceStop".
      EXPECT_EQ(&root.children().back()->gameObject(),
                UISystem::FindByPath(std::string(c.screen).substr(0, std::string(c.screen).find('/'))));
      n.Tap(c.screen);
      n.g->Frames(2);
      EXPECT_FALSE(NftGame::Shown(c.screen));
    }
  }
}

TEST(NftStartUpScenario, AStoredWalletLogsInOnceAndTheHudComesUp) {
  NftGame n;
  n.Boot(true);
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
  auto logins = n.service.requests("wallet:login");
  // Fatal because the next line indexes the list; it also proves that the login was sent exactly
  // once.
  ASSERT_EQ(logins.size(), 1u);
  // The expected body goes through the client's own Escape, so this pins which phrase is sent and
  // the field it is sent in, not the escaping rules.
  EXPECT_EQ(logins[0].body, "mnemonic=" + engine::HttpClient::Escape(FakeService::kWords));
  EXPECT_TRUE(n.g->Logged("钱包已存在，开始钱包登录"));
  EXPECT_TRUE(n.g->Logged("钱包登录成功"));
  // Fatal because the next line reads through the optional.
  ASSERT_TRUE(NFT::NFTServer::Instance()->LoginData());
  EXPECT_EQ(NFT::NFTServer::Instance()->LoginData()->token, FakeService::kToken);
  EXPECT_FALSE(NftGame::Shown("NFT_WalletCreate"));
}

TEST(NftStartUpScenario, AFailedLoginOfAStoredWalletStartsTheGameWithoutLoginAndKeepsTheRecord) {
  NftGame n;
  n.service.Reply("wallet:login", FakeService::Failed("unknown wallet"));
  n.Boot(true);
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
  EXPECT_TRUE(n.g->Logged("钱包登录失败"));
  EXPECT_FALSE(NFT::NFTServer::Instance()->LoginData());
  // LoadNow gives an optional, which equals the string only when a record is present and
  // identical. A refused login must therefore neither delete nor rewrite the wallet.
  EXPECT_EQ(CredentialStore::LoadNow(NFT::NFTServer::kWalletKey), kStoredRecord);
}


TEST(NftStartUpScenario, AFailedStartUpLoginIsTriedAgainAtTheNextLevelStartAndTheHubComesBack) {
  NftGame n;
  n.service.Reply("wallet:login", FakeService::Failed("busy"));
  n.Boot(true);
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
  // The first level start tries again at once; only once the game has heard that refusal is no
  // login out, so the new answer below can reach only the next level start's request.
  ASSERT_TRUE(n.StepUntil([&] { return n.g->Logged("NFT login again: refused"); }));
  EXPECT_FALSE(NFT::NFTServer::Instance()->LoginData());
  const int tried = n.service.count("wallet:login");
  EXPECT_EQ(tried, 2);  // the start-up login and the first level start's
  n.service.Reply("wallet:login", FakeService::Ok(std::string(R"({"token":")") + FakeService::kToken + R"("})"));
  // Starts the next level directly, without having to play the first one to its end.
  GameMain::Instance()->GameInit(true);
  ASSERT_TRUE(n.StepUntil([] { return NFT::NFTServer::Instance()->LoginData().has_value(); }));
  // One level start sends one request, so the total is now 3: the two refused ones and this one.
  EXPECT_EQ(n.service.count("wallet:login"), tried + 1);
  EXPECT_EQ(NFT::NFTServer::Instance()->LoginData()->token, FakeService::kToken);
  // A separate wait, because the hub may need further frames after the login data is set.
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("MainUI/NFT_Main"); }));
  EXPECT_EQ(CredentialStore::LoadNow(NFT::NFTServer::kWalletKey), kStoredRecord);
}

TEST(NftStartUpScenario, WithoutALoginTheHubOffersARetryThatLogsInAndShowsTheWholeHub) {
  NftGame n;
  n.service.Reply("wallet:login", FakeService::Failed("busy"));
  n.Boot(true);
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("MainUI/NFT_Main/RetryBtn"); }));
  // Lets the hub settle before its missing buttons are checked. It also gives the login that the
  // first level start sends by itself time to reach the service, so that the count taken below is
  // not raised by anything but the tap.
  n.g->Seconds(1);
  EXPECT_FALSE(NftGame::Shown("MainUI/NFT_Main/SignInBtn"));
  EXPECT_FALSE(NftGame::Shown("MainUI/NFT_Main/CoinBtn"));
  // Still refused: it says so and stays.
  const int tried = n.service.count("wallet:login");
  n.Tap("MainUI/NFT_Main/RetryBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_QuestionMarkTips/CloseBtn"); }));
  // The notice is up, so the refusal has been handled and the tap's one request is already
  // counted.
  EXPECT_EQ(n.service.count("wallet:login"), tried + 1);
  n.Tap("NFT_QuestionMarkTips/CloseBtn");
  n.service.Reply("wallet:login", FakeService::Ok(std::string(R"({"token":")") + FakeService::kToken + R"("})"));
  // The new answer was scripted while no retry was running, so this tap is the request that
  // receives it.
  n.Tap("MainUI/NFT_Main/RetryBtn");
  ASSERT_TRUE(n.StepUntil([] { return NFT::NFTServer::Instance()->LoginData().has_value(); }));
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("MainUI/NFT_Main/SignInBtn"); }));
  EXPECT_FALSE(NftGame::Shown("MainUI/NFT_Main/RetryBtn"));
  EXPECT_TRUE(NftGame::Shown("MainUI/NFT_Main/CoinBtn"));
}

TEST(NftOnboardingScenario, CreatingAWalletShowsItOnceAndFinishesTheStartUpWithALogin) {
  NftGame n;
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/RegisterBtn"); }));
  // A double tap sends one registration.
  n.Tap("NFT_WalletCreate/RegisterBtn");
  // The first tap may already have changed the screen, and Tap reports a missing path as a
  // failure, so the second tap is made only while the button can still be found. The count of 1
  // below covers both outcomes.
  if (NftGame::Shown("NFT_WalletCreate/RegisterBtn")) n.Tap("NFT_WalletCreate/RegisterBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletRegister/CompleteBtn"); }));
  EXPECT_EQ(n.service.count("wallet:register"), 1);
  EXPECT_FALSE(NftGame::Shown("NFT_WalletCreate"));
  EXPECT_TRUE(n.g->Logged("注册钱包成功，开始钱包登陆"));
  EXPECT_EQ(NftGame::TextAt("NFT_WalletRegister/AdressText"), FakeService::kAddress);
  // The label shows the phrase as the screen's own PhraseLines lays it out, while the copy button
  // further down must give the plain phrase.
  EXPECT_EQ(NftGame::TextAt("NFT_WalletRegister/SecretText"), NFT::NFT_WalletRegister::PhraseLines(FakeService::kWords));
  // The record is stored before the phrase is shown.
  EXPECT_NE(CredentialStore::LoadNow(NFT::NFTServer::kWalletKey).value_or("").find(FakeService::kWords),
            std::string::npos);
  // A finished registration is not enough to start the game; the HUD comes only after the Complete
  // button is tapped below.
  EXPECT_FALSE(NftGame::HudUp());

  n.Tap("NFT_WalletRegister/SecretCopyBtn");
  EXPECT_EQ(engine::Device::GetClipboard(), FakeService::kWords);
  n.Tap("NFT_WalletRegister/CompleteBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
  EXPECT_EQ(n.service.count("wallet:login"), 1);
  EXPECT_TRUE(n.g->Logged("钱包登陆成功"));
  EXPECT_FALSE(NftGame::Shown("NFT_WalletRegister"));
  ASSERT_TRUE(NFT::NFTServer::Instance()->LoginData());

  std::string events = n.ReadFile("analytics.jsonl");
  for (const char* e :
       {"NFT:Register_CreateWallet_click", "NFT:Register_CreateWallet_finish", "NFT:Register_CopyWalletSecret_click"})
    EXPECT_NE(events.find(e), std::string::npos) << e;
  // The phrase leaves the clipboard a minute later when nobody replaced it.
  n.g->world->StepFrames(62, 1.0f);
  // The 62 steps of one second each take game time past the minute without running some 3,700
  // ordinary frames.
  EXPECT_EQ(engine::Device::GetClipboard(), "");
  // Kept as the last check so that it covers what the whole session wrote: the log, the scene and
  // the files of the data folder. The credential store's own file is exempt, since the phrase has
  // to be kept there.
  nft_test::ExpectNoSecretsLeft(*n.g, {FakeService::kWords, FakeService::kToken, "reg-token"});
}

TEST(NftOnboardingScenario, AFailedRegistrationSaysWhyKeepsTheScreenAndPlayingWithoutAWalletEndsWithFalse) {
  NftGame n;
  n.service.Reply("wallet:register", FakeService::Failed("Too many new accounts from this address"));
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/RegisterBtn"); }));
  n.Tap("NFT_WalletCreate/RegisterBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_QuestionMarkTips/ContextText"); }));
  EXPECT_EQ(NftGame::TextAt("NFT_QuestionMarkTips/ContextText"), "Too many new accounts from this address");
  EXPECT_TRUE(n.g->Logged("注册钱包失败"));
  n.Tap("NFT_QuestionMarkTips/CloseBtn");
  // A second for the screen to close or the game to start, if the failure wrongly caused either.
  n.g->Seconds(1);
  EXPECT_TRUE(NftGame::Shown("NFT_WalletCreate/RegisterBtn")) << "the screen stays for another try";
  EXPECT_FALSE(NftGame::HudUp());
  n.Tap("NFT_WalletCreate/RegisterBtn");
  // Waiting for the second request first ties the notice found next to this second attempt.
  ASSERT_TRUE(n.StepUntil([&] { return n.service.count("wallet:register") == 2; }));
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_QuestionMarkTips/CloseBtn"); }));
  n.Tap("NFT_QuestionMarkTips/CloseBtn");
  n.g->Frames(2);
  n.Tap("NFT_WalletCreate/LaterBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
  EXPECT_FALSE(NftGame::Shown("NFT_WalletCreate"));
  EXPECT_FALSE(NftGame::Shown("NFT_WalletRegister"));
  // An empty optional: neither of the two refused registrations, nor playing on without a wallet,
  // left a record in the store.
  EXPECT_FALSE(CredentialStore::LoadNow(NFT::NFTServer::kWalletKey));
}

TEST(NftOnboardingScenario, AFailedImportSaysWhyAndKeepsThePhraseForAnotherTry) {
  NftGame n;
  n.service.Reply("wallet:login", FakeService::Failed("The recovery phrase has a word that is not in the word list"));
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/LoginBtn"); }));
  n.Tap("NFT_WalletCreate/LoginBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletLogin/ImportBtn"); }));
  // A plain pointer into the login screen, usable only while that screen stays open. The test
  // reads it again after the failure, which works because the screen must survive a refused
  // import.
  auto* input = UISystem::FindByPath("NFT_WalletLogin/WordsInput")->GetComponent<engine::InputField>();
  // The last word is misspelled to match the scripted message, but FakeService refuses any phrase
  // here because its reply does not depend on the body.
  input->SetText("abandon ability able about above absent absorb abstract absurd abuse access acident");
  n.Tap("NFT_WalletLogin/ImportBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_QuestionMarkTips/ContextText"); }));
  EXPECT_EQ(NftGame::TextAt("NFT_QuestionMarkTips/ContextText"),
            "The recovery phrase has a word that is not in the word list");
  n.g->Seconds(1);
  EXPECT_TRUE(NftGame::Shown("NFT_WalletLogin/ImportBtn"));
  // The text must come back unchanged, misspelling included, so that the player can correct one
  // word instead of typing twelve again.
  EXPECT_EQ(input->text(), "abandon ability able about above absent absorb abstract absurd abuse access acident");
  EXPECT_FALSE(NftGame::HudUp());
  EXPECT_FALSE(CredentialStore::LoadNow(NFT::NFTServer::kWalletKey));
}

TEST(NftOnboardingScenario, ImportingOverTheNewWalletAsksThenReplacesItForEveryScreenAndTheNextStart) {
  NftGame n;
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/RegisterBtn"); }));
  n.Tap("NFT_WalletCreate/RegisterBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletRegister/LoginBtn"); }));
  n.Tap("NFT_WalletRegister/LoginBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletLogin/ImportBtn"); }));
  // Differs from the registered wallet's kWords, so the checks at the end can tell which of the
  // two wallets was kept.
  const std::string other = "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong";
  UISystem::FindByPath("NFT_WalletLogin/WordsInput")->GetComponent<engine::InputField>()->SetText(other);
  n.Tap("NFT_WalletLogin/ImportBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_ForgetWallet/ForgetBtn"); }));
  EXPECT_EQ(NftGame::TextAt("NFT_ForgetWallet/TitleText"), "REPLACE THIS WALLET?");
  n.Tap("NFT_ForgetWallet/ForgetBtn");
  // Five frames give a login wrongly started by the first tap time to reach the service before the
  // count is read. Replacing takes two taps: ForgetBtn, then SureBtn.
  n.g->Frames(5);
  EXPECT_EQ(n.service.count("wallet:login"), 0) << "one tap replaces nothing";
  n.Tap("NFT_ForgetWallet/SureBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
  // The only login of the whole run is the imported wallet's; the newly registered one was
  // replaced before it was ever logged in.
  EXPECT_EQ(n.service.count("wallet:login"), 1);
  // The copy in memory, which the screens read, is checked here; the stored record, which the next
  // start reads, is checked in the last line. Both must hold the new phrase.
  const auto& kept = NFT::NFTServer::Instance()->WalletData();
  ASSERT_TRUE(kept && kept->data);
  EXPECT_EQ(kept->data->words, other);
  EXPECT_NE(CredentialStore::LoadNow(NFT::NFTServer::kWalletKey).value_or("").find(other), std::string::npos);
}

TEST(NftOnboardingScenario, ButtonsWaitWhileTheRegistrationIsOutstanding) {
  NftGame n;
  Response hang;
  // The service takes the request but leaves it unanswered, so the screen stays in its waiting
  // state for the rest of the test.
  hang.hang = true;
  n.service.Reply("wallet:register", hang);
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/RegisterBtn"); }));
  n.Tap("NFT_WalletCreate/RegisterBtn");
  // Waits until the service has the request, so that the next tap surely falls while the
  // registration is outstanding.
  ASSERT_TRUE(n.StepUntil([&] { return n.service.count("wallet:register") == 1; }));
  n.Tap("NFT_WalletCreate/LoginBtn");
  n.g->Frames(5);
  EXPECT_TRUE(NftGame::Shown("NFT_WalletCreate/RegisterBtn"));
  EXPECT_FALSE(NftGame::Shown("NFT_WalletLogin"));
  // Tap itself succeeded, so the button was found and pressed; the lock is what kept the press
  // from opening the login screen.
  EXPECT_TRUE(UIRoot::Instance()->FindUI<NFT::NFT_WalletCreate>()->locked());
}

TEST(NftOnboardingScenario, ImportingSendsThePhraseAsTypedOnceAndEndsTheOnboarding) {
  NftGame n;
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/LoginBtn"); }));
  n.Tap("NFT_WalletCreate/LoginBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletLogin/ImportBtn"); }));
  EXPECT_FALSE(NftGame::Shown("NFT_WalletCreate"));
  // An empty phrase sends nothing and reports nothing.
  n.Tap("NFT_WalletLogin/ImportBtn");
  n.g->Frames(10);
  // Ten frames have passed since the empty import, enough for a request to show up in the count.
  // It also fixes the count at zero for the single login expected later.
  EXPECT_EQ(n.service.count("wallet:login"), 0);
  auto* input = UISystem::FindByPath("NFT_WalletLogin/WordsInput")->GetComponent<engine::InputField>();
  // A space at each end shows whether the client trims the phrase; the body check below expects
  // both spaces to arrive.
  const std::string typed = std::string(" ") + FakeService::kWords + " ";
  input->SetText(typed);
  n.Tap("NFT_WalletLogin/ImportBtn");
  if (NftGame::Shown("NFT_WalletLogin/ImportBtn")) n.Tap("NFT_WalletLogin/ImportBtn");
  // No wallet is stored yet, so the import goes straight to the login without the replace question
  // that follows a registration.
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
  auto logins = n.service.requests("wallet:login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].body, "mnemonic=" + engine::HttpClient::Escape(typed));
  EXPECT_TRUE(n.g->Logged("钱包登陆成功"));
  std::string events = n.ReadFile("analytics.jsonl");
  EXPECT_NE(events.find("NFT:Register_ImportWallet_click"), std::string::npos);
  EXPECT_NE(events.find("NFT:Register_ImportWallet_finish"), std::string::npos);
  // The two finds above prove that the file was read and holds import events, so the missing
  // creation event is a real absence.
  EXPECT_EQ(events.find("NFT:Register_CreateWallet_click"), std::string::npos);
  nft_test::ExpectNoSecretsLeft(*n.g, {FakeService::kWords, FakeService::kToken});
}

TEST(NftOnboardingScenario, SkippingTheImportGoesBackToAFreshCreationScreen) {
  NftGame n;
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/LoginBtn"); }));
  n.Tap("NFT_WalletCreate/LoginBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletLogin/SkipBtn"); }));
  n.Tap("NFT_WalletLogin/SkipBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/RegisterBtn"); }));
  // Two more frames for the skipped login screen to go, since the new creation screen may be found
  // before the old one has been removed.
  n.g->Frames(2);
  EXPECT_FALSE(NftGame::Shown("NFT_WalletLogin"));
  // Goes on through a whole registration to show that the reopened screen works, not only that it
  // is visible.
  n.Tap("NFT_WalletCreate/RegisterBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletRegister/CompleteBtn"); }));
  n.Tap("NFT_WalletRegister/CompleteBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::HudUp(); }));
}

TEST(NftOnboardingScenario, TwoCopiesWithinASecondShareOneTipThatTheFirstFadeCloses) {
  NftGame n;
  n.Boot();
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletCreate/RegisterBtn"); }));
  n.Tap("NFT_WalletCreate/RegisterBtn");
  ASSERT_TRUE(n.StepUntil([] { return NftGame::Shown("NFT_WalletRegister/AdressCopyBtn"); }));
  n.Tap("NFT_WalletRegister/AdressCopyBtn");
  EXPECT_EQ(engine::Device::GetClipboard(), FakeService::kAddress);
  NFT::NFT_CopyTips* first = UIRoot::Instance()->FindUI<NFT::NFT_CopyTips>();
  ASSERT_TRUE(first);
  // The Ref turns false once the tip is destroyed, which the plain pointer cannot tell. `first` is
  // kept only to compare identity while the tip is alive.
  engine::Ref<NFT::NFT_CopyTips> tip(first);
  n.g->Seconds(0.5f);
  n.Tap("NFT_WalletRegister/SecretCopyBtn");
  // The second copy reuses the open tip instead of stacking another one on top.
  EXPECT_EQ(UIRoot::Instance()->FindUI<NFT::NFT_CopyTips>(), first);
  // 0.5 + 0.6 puts this at about 1.1 s after the first copy but only 0.6 s after the second. Had
  // the second copy restarted the fade, the tip would still be open until about 1.5 s.
  n.g->Seconds(0.6f);  // just past one second after the first copy
  EXPECT_FALSE(tip);
  std::string events = n.ReadFile("analytics.jsonl");
  EXPECT_NE(events.find("NFT:Register_CopyWalletAdress_click"), std::string::npos);
}

// The phrase is split at every single space, so "a  b" gives "a", "" and "b", and the empty word
// takes up a label. Labels without a word are blanked, and words beyond the twelfth are not shown.
TEST(NftBackupScreen, WordsFillTheLabelsInOrder) {
  struct Case {
    const char* name;
    std::optional<std::string> words;
    std::vector<std::string> labels;  // of the template's twelve
  } cases[] = {
      {"twelve words", "a b c d e f g h i j k l", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}},
      {"more words than labels",
       "a b c d e f g h i j k l m n",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}},
      {"two spaces in a row", "a  b", {"a", "", "b", "", "", "", "", "", "", "", "", ""}},
      {"no record", std::nullopt, std::vector<std::string>(12, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NftGame n;
    n.service.Reply("server:status", FakeService::Ok(R"({"status":"stop"})"));
    n.Boot();
    // With no words the record is not set at all, which is the state of a player without a wallet.
    // Otherwise only `words` is filled in, as that is all this test checks.
    if (c.words) {
      NFT::NFTServer::WalletRecord record;
      record.data.emplace();
      record.data->words = c.words;
      NFT::NFTServer::Instance()->SetWalletData(record);
    }
    // A known value, so that a copy without a record can be seen to leave the clipboard alone.
    engine::Device::SetClipboard("before");
    auto* backup = NFT::NFTScreenBase::Open<NFT::NFT_Backup>();
    ASSERT_TRUE(backup);
    // Fatal because the loop below indexes all twelve labels.
    ASSERT_EQ(backup->Texts.size(), 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(backup->Texts[i]->text, c.labels[i]) << i;
    backup->OnCopyBtn();
    // Copying takes the stored phrase, not the labels: the fourteen-word case gives all fourteen
    // words and the double space is kept. Without a record the clipboard still reads "before".
    EXPECT_EQ(engine::Device::GetClipboard(), c.words.value_or("before"));
  }
}

}  // namespace
