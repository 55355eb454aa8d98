// The hub of the main menu, the user screen, the e-mail binding and the avatar picker.
#include <gtest/gtest.h>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/core/User.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/NFTTips.h"
#include "src/nft/screens/NFT_BindEmail.h"
#include "src/nft/screens/NFT_EmailTips.h"
#include "src/nft/screens/NFT_Main.h"
#include "src/nft/screens/NFT_Profile.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_User.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_screens_test {
namespace {

using NFT::NFT_Main;

// LoginData is copied, changed and handed back, since changing the copy alone would have no
// effect. A login must exist, as the field is reached through the optional without a check.
void SetEmail(const std::string& email) {
  auto login = NFT::NFTServer::Instance()->LoginData();
  login->email = email;
  NFT::NFTServer::Instance()->SetLoginData(login);
}

struct Hub : NftScreens {
  void SetUp() override {
    NftScreens::SetUp();
    service.Reply("user:profile", FakeService::Ok(R"({"avatar":"a1.png"})"));
    service.Reply("game:getUsingHippo", FakeService::Ok(R"("7")"));
    service.Reply("nfts:myHippos", FakeService::Ok(HippoList({Hippo{.id = 7, .type = 1}})));
    service.Reply("assets:balance", FakeService::Ok(R"([{"assetsType":"VXT","balance":"20000"}])"));
  }
};

// At 10000 VXT to the dollar the first VXT entry of 20000 gives 2.000; the later 50000 is neither
// used nor added. A missing entry, a balance that is not a number and a refused reply all leave
// the 0 that the hub starts with.
TEST_F(Hub, TheBalanceShowsTheFirstVxtEntryInDollarsAndStaysZeroOtherwise) {
  struct Case {
    const char* what;
    Response reply;
    const char* shown;
  } cases[] = {
      {"two VXT entries",
       FakeService::Ok(R"([{"assetsType":"USDC","balance":"9"},{"assetsType":"VXT","balance":"20000"},)"
                       R"({"assetsType":"VXT","balance":"50000"}])"),
       "2.000"},
      {"a balance a float would round", FakeService::Ok(R"([{"assetsType":"VXT","balance":"123456789"}])"),
       "12345.679"},
      {"no VXT entry", FakeService::Ok(R"([{"assetsType":"USDC","balance":"9"}])"), "0"},
      {"a balance that is not a number", FakeService::Ok(R"([{"assetsType":"VXT","balance":"lots"}])"), "0"},
      {"a refused reply", FakeService::Failed("no"), "0"},
  };
  for (const Case& c : cases) {
    service.Reply("assets:balance", c.reply);
    NFT_Main* hub = Open<NFT_Main>();
    ASSERT_TRUE(hub);
    // Checked before a frame is stepped, so no reply has been handled yet. The amount from the
    // case before must be gone by now, or an old balance would show while the new one loads.
    EXPECT_EQ(TextOf(hub->BlanceText.get()), "0") << c.what;
    Settle();
    EXPECT_EQ(TextOf(hub->BlanceText.get()), c.shown) << c.what;
  }
}

// The button needs two things: the id in use must be among the owned hippos, and that hippo's type
// must not be 0. Id 9 in use with only hippo 7 owned therefore shows no button.
TEST_F(Hub, TheStaminaButtonShowsOnlyForAHippoInUseOfATypeOtherThanZero) {
  struct Case {
    const char* what;
    std::string used;
    std::vector<Hippo> owned;
    bool shown;
  } cases[] = {
      {"type 1 in use", "7", {Hippo{.id = 3, .type = 1}, Hippo{.id = 7, .type = 1}}, true},
      {"type 0 in use", "7", {Hippo{.id = 7, .type = 0}}, false},
      {"the hippo in use is not owned", "9", {Hippo{.id = 7, .type = 1}}, false},
  };
  for (const Case& c : cases) {
    // The id goes out as a JSON string, quotes included.
    service.Reply("game:getUsingHippo", FakeService::Ok("\"" + c.used + "\""));
    service.Reply("nfts:myHippos", FakeService::Ok(HippoList(c.owned)));
    NFT_Main* hub = Open<NFT_Main>();
    ASSERT_TRUE(hub);
    Settle();
    EXPECT_EQ(Shown(hub->EnergyBtn.get()), c.shown) << c.what;
  }
}

TEST_F(Hub, TheGoldCountFollowsTheSavedMoneyAndTheAvatarShowsOnceLoaded) {
  NFT_Main* hub = Open<NFT_Main>();
  ASSERT_TRUE(hub);
  EXPECT_FALSE(Shown(&hub->HeadIcon->gameObject()));
  // The money is changed without telling the hub, and one frame later the text must follow, so the
  // hub has to read it again while it runs.
  User::Instance()->Data().money = 1234;
  world.StepFrames(1, 1 / 60.f);
  EXPECT_EQ(TextOf(hub->GoldText.get()), "1234");
  // The picture is not served here: the default avatar stands in.
  ASSERT_TRUE(StepUntil([&] { return Shown(&hub->HeadIcon->gameObject()); }));
  EXPECT_TRUE(hub->HeadIcon->sprite());
  EXPECT_EQ(NFT_Main::Instance(), hub);
}

// Both replies are held until the hub is hidden and then let go. Neither may change the button or
// the balance, even though the hub object still exists.
TEST_F(Hub, RepliesThatArriveAfterTheHubWasHiddenAreDropped) {
  service.Hold("nfts:myHippos");
  service.Hold("assets:balance");
  NFT_Main* hub = Open<NFT_Main>();
  // The request must be out before the hub is hidden; otherwise there would be no late reply to
  // test.
  ASSERT_TRUE(StepUntil([&] { return service.count("nfts:myHippos") == 1; }));
  hub->Hide();
  service.Release("nfts:myHippos");
  service.Release("assets:balance");
  Settle();
  // The object is switched on directly and checked before another frame runs, so what shows is
  // what the late replies left behind.
  hub->gameObject().SetActive(true);
  EXPECT_FALSE(Shown(hub->EnergyBtn.get()));
  EXPECT_EQ(TextOf(hub->BlanceText.get()), "0");
}

TEST_F(Hub, TheAvatarButtonOpensTheUserScreen) {
  NFT_Main* hub = Open<NFT_Main>();
  Settle();
  hub->HeadBtn->onClick.Invoke();
  EXPECT_TRUE(Find<NFT::NFT_User>());
}

// Goes through the user screen twice, first without an e-mail and then with one, and checks the
// text, its colour and where the two buttons lead.
TEST_F(NftScreens, TheUserScreenDrawsTheEmailOrTheTipAndItsButtonsFollowTheBinding) {
  // The configuration with a link page of its own.
  std::string config;
  ASSERT_TRUE(engine::Resources::ReadFile(content.path() / "NFT_Config.json", config));
  // substr(1) cuts the opening brace off the old file, and the new text brings its own brace, the
  // link and a comma. This works only if the file starts with the brace and has at least one
  // entry.
  content.Write("NFT_Config.json", R"({"linktree":"https://links.chaserun.invalid/",)" + config.substr(1));
  // Drops the configuration that was already read, so the screen picks up the changed file. It has
  // to come after the write and before the screen opens.
  NFT::NFTConfig::Reset();
  NFT::NFT_User* u = Open<NFT::NFT_User>();
  ASSERT_TRUE(u);
  world.StepFrames(1, 1 / 60.f);
  const NFT::NFTTips::Tips* tip = NFT::NFTTips::Instance().Find(1004);
  ASSERT_TRUE(tip);
  EXPECT_EQ(TextOf(u->EmailText.get()), tip->context);
  EXPECT_EQ(u->EmailText->color, engine::Color(0, 0, 1, 1));

  u->ChangeNameBtn->onClick.Invoke();  // no e-mail: the notice, not the link
  EXPECT_TRUE(opened.empty());
  NFT::NFT_EmailTips* tips = Find<NFT::NFT_EmailTips>();
  ASSERT_TRUE(tips);
  EXPECT_EQ(TextOf(tips->TitelText.get()), NFT::NFTTips::Instance().Find(1002)->context);
  tips->Close();

  // The screen stays open and is not told of the change; a single frame must be enough to swap the
  // tip for the address.
  SetEmail("me@example.org");
  world.StepFrames(1, 1 / 60.f);
  EXPECT_EQ(TextOf(u->EmailText.get()), "me@example.org");
  EXPECT_EQ(u->EmailText->color, engine::Color(0, 0, 0, 1));
  u->EmailBtn->onClick.Invoke();
  // With an address on the login, the e-mail button no longer opens the binding screen.
  EXPECT_FALSE(Find<NFT::NFT_BindEmail>());
  u->ChangeNameBtn->onClick.Invoke();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://links.chaserun.invalid/");
}

// Opens the binding screen before each test, with replies that accept both the code request and
// the binding.
struct Bind : NftScreens {
  NFT::NFT_BindEmail* b = nullptr;
  void SetUp() override {
    NftScreens::SetUp();
    service.Reply("user:sendVerifyCode", FakeService::Ok(R"({"cooldown":60,"status":"true"})"));
    service.Reply("user:bindEmail", FakeService::Ok("0"));
    b = Open<NFT::NFT_BindEmail>();
    ASSERT_TRUE(b);
  }
  void Type(const std::string& email, const std::string& code) {
    b->EmailInput->SetText(email);
    b->CodeInput->SetText(code);
  }
};

// An address without an at sign stops both buttons, even with a code typed in. The last part has a
// good address but no code, which must stop the binding too.
TEST_F(Bind, AnAddressWithoutAnAtSignNeitherSendsACodeNorBinds) {
  for (const char* email : {"", "me.example.org"}) {
    Type(email, "123456");
    b->OnSendCodeBtn();
    b->OnBindBtn();
  }
  Type("me@example.org", "");
  b->OnBindBtn();
  // Time for a wrongly sent request to arrive, so that the zero counts below mean something.
  Settle();
  EXPECT_EQ(service.count("user:sendVerifyCode"), 0);
  EXPECT_EQ(service.count("user:bindEmail"), 0);
}

// The time left is cut down to whole seconds: one frame after 60 there is about 59.98 left, shown
// as 59, and 30 seconds later 29. After 61 seconds in all it has run out, the text goes and the
// button comes back.
TEST_F(Bind, ASixtySecondCooldownShowsFiftyNineOnTheFirstFrameAndTheSendButtonReturnsAtZero) {
  Type("me@example.org", "");
  b->OnSendCodeBtn();
  ASSERT_TRUE(StepUntil([&] { return b->left() > 0; }));
  EXPECT_EQ(service.requests("user:sendVerifyCode")[0].target.find("type=BindEmail") != std::string::npos, true);
  world.StepFrames(1, 1 / 60.f);
  EXPECT_EQ(TextOf(b->TimingText.get()), "59");
  EXPECT_FALSE(Shown(b->SendCodeBtn.get()));
  b->OnSendCodeBtn();  // still cooling down
  Seconds(30);
  EXPECT_EQ(TextOf(b->TimingText.get()), "29");
  Seconds(31);
  EXPECT_TRUE(Shown(b->SendCodeBtn.get()));
  EXPECT_FALSE(Shown(&b->TimingText->gameObject()));
  // Still one request, so the press during the cool-down sent nothing.
  EXPECT_EQ(service.count("user:sendVerifyCode"), 1);
}

// The status is the text "true", and only that starts the wait. A reply that succeeds but says
// "false" is treated like a failed one, even though it names a cool-down of 60, and the button
// stays for another try.
TEST_F(Bind, ASendCodeReplyWithoutStatusTrueStartsNoCooldown) {
  for (Response r : {FakeService::Ok(R"({"cooldown":60,"status":"false"})"), FakeService::Failed("no")}) {
    service.Reply("user:sendVerifyCode", r);
    Type("me@example.org", "");
    b->OnSendCodeBtn();
    Settle();
    EXPECT_EQ(b->left(), 0);
    EXPECT_TRUE(Shown(b->SendCodeBtn.get()));
  }
}

// The first two presses come before the request is seen at the service and the third while its
// reply is held, so the lock must work from the press until the reply.
TEST_F(Bind, TappedTwiceItBindsOnceThenTheAddressIsOnTheLoginAndTheScreenCloses) {
  int completed = 0;
  b->Complete = [&] { ++completed; };
  service.Hold("user:bindEmail");
  Type("me@example.org", "123456");
  b->OnBindBtn();
  b->OnBindBtn();
  ASSERT_TRUE(StepUntil([&] { return service.count("user:bindEmail") == 1; }));
  b->OnBindBtn();
  service.Release("user:bindEmail");
  Settle();
  EXPECT_EQ(service.count("user:bindEmail"), 1);
  // The address is percent-encoded in the form body, so the at sign arrives as %40.
  EXPECT_EQ(service.requests("user:bindEmail")[0].body, "email=me%40example.org&code=123456");
  // The address gets onto the login without a new login, which is where the user screen reads it.
  EXPECT_EQ(NFT::NFTServer::Instance()->LoginData()->email, "me@example.org");
  EXPECT_FALSE(Find<NFT::NFT_BindEmail>());
  EXPECT_EQ(completed, 1);
}

// The player sees the screen's own fixed text, not the message from the service. The typed code
// stays, the lock is off and the login has no address, so it can be corrected and sent again.
TEST_F(Bind, ARefusedCodeShowsTheTipAndKeepsWhatWasTyped) {
  service.Reply("user:bindEmail", FakeService::Failed("SD031 wrong code"));
  Type("me@example.org", "000000");
  b->OnBindBtn();
  Settle();
  auto* tip = Find<NFT::NFT_QuestionMarkTips>();
  ASSERT_TRUE(tip);
  EXPECT_EQ(TextOf(tip->ContextText.get()), NFT::NFT_BindEmail::kRefused);
  EXPECT_TRUE(Shown(tip->FuncBtn.get()));
  EXPECT_EQ(b->CodeInput->text(), "000000");
  EXPECT_FALSE(b->binding());
  EXPECT_TRUE(NFT::NFTServer::Instance()->LoginData()->email.empty());
}

TEST_F(NftScreens, PickingAnAvatarSetsItAndRefreshesTheHubAndTheUserScreen) {
  service.Reply("user:avatarList", FakeService::Ok(R"([{"id":"1","avatar":"a1.png"},{"id":"2","avatar":"a2.png"}])"));
  service.Reply("user:setAvatar", FakeService::Ok(R"("ok")"));
  service.Reply("user:profile", FakeService::Ok(R"({"avatar":"a2.png"})"));
  service.Reply("assets:balance", FakeService::Ok("[]"));
  Open<NFT_Main>();
  Open<NFT::NFT_User>();
  Settle();
  // Both screens have already asked for the profile when they opened, so the later check counts
  // from here.
  const int profiles = service.count("user:profile");
  NFT::NFT_Profile* p = Open<NFT::NFT_Profile>();
  ASSERT_TRUE(p);
  // The buttons are made only once the avatar list has arrived, one for each entry.
  ASSERT_TRUE(StepUntil([&] { return p->ButtonsRoot->children().size() == 2; }));
  auto* second = p->ButtonsRoot->children()[1]->gameObject().GetComponent<engine::Button>();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->transform().Find("Image/Icon"));
  second->onClick.Invoke();
  // The log line says that the avatar was set; it is used as the sign that the reply has been
  // handled.
  ASSERT_TRUE(StepUntil([&] { return LogCount("设置头像成功") == 1; }));
  Settle();
  // The field is called avatarId, but it carries the name of the picture and not the id "2" from
  // the list.
  EXPECT_EQ(service.requests("user:setAvatar")[0].body, "avatarId=a2.png");
  EXPECT_EQ(service.count("user:profile"), profiles + 2) << "the hub and the user screen ask again";
  EXPECT_TRUE(Find<NFT::NFT_Profile>()) << "the picker stays open";
  p->Show();  // a second Show rebuilds the buttons
  // Two buttons after the second list, and not four, show that the old ones were removed. The
  // request count is needed as well, because the old buttons alone would already satisfy the first
  // half.
  ASSERT_TRUE(StepUntil([&] { return p->ButtonsRoot->children().size() == 2 && service.count("user:avatarList") == 2; }));
}

}  // namespace
}  // namespace nft_screens_test
