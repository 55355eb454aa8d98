/*
 * Keeps the hub panel in step with the login, the balance and the hippo in use. Show restores the
 * parts for a logged-in player, while ShowOffline leaves only the retry button, from which a
 * successful login leads back to Show. Refresh resets the figures and then starts separate
 * requests, so each part fills in when its own reply comes. The balance and hippo replies reach
 * the hub through a Ref and are dropped when it is gone or hidden. The gold count needs no
 * request, as Update copies it from the user data.
 */
#include "src/nft/screens/NFT_Main.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/core/User.h"
#include "src/nft/api/Game.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTLog.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/NFT_Blance.h"
#include "src/nft/screens/NFT_BuyStamina.h"
#include "src/nft/screens/NFT_GuideFlow.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_SignIn.h"
#include "src/nft/screens/NFT_User.h"
#include "src/nft/screens/ScreenParts.h"
#include "src/nft/screens/StartUp.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Main, NFTScreenBase) {
  fields.Add("BlanceText", &NFT_Main::BlanceText);
  fields.Add("HeadBtn", &NFT_Main::HeadBtn);
  fields.Add("HeadIcon", &NFT_Main::HeadIcon);
  fields.Add("GoldText", &NFT_Main::GoldText);
  fields.Add("CoinBtn", &NFT_Main::CoinBtn);
  fields.Add("CommunityBtn", &NFT_Main::CommunityBtn);
  fields.Add("GuideFlowBtn", &NFT_Main::GuideFlowBtn);
  fields.Add("EnergyBtn", &NFT_Main::EnergyBtn);
  fields.Add("SignInBtn", &NFT_Main::SignInBtn);
  fields.Add("RetryBtn", &NFT_Main::RetryBtn);
  fields.Add("Parts", &NFT_Main::Parts);
}

// Only the first "VXT" entry decides the result; entries of other types are passed over and a
// second "VXT" entry is not read. An empty list gives none, and RefreshBalance then leaves the
// text as it is.
std::optional<std::string> NFT_Main::VxtDollars(const std::vector<API::Withdraw::WithdrawAssetsBalanceData>& entries) {
  for (const auto& e : entries) {
    if (e.assetsType != "VXT") continue;
    return Format::VxtDollars(e.balance, 3);
  }
  return std::nullopt;
}

void NFT_Main::Awake() {
  NFTScreenBase::Awake();
  _instance = engine::Ref<NFT_Main>(this);
}

// The change handlers let other screens update the hub without knowing it: a new avatar runs the
// whole Show, a new hippo in use rechecks only the stamina button.
void NFT_Main::WireButtons() {
  OnChange(Change::Avatar, [this](const std::string&) { Show(); });
  OnChange(Change::HippoInUse, [this](const std::string&) { RefreshEnergyBtn(); });
  OnChange(Change::LoggedOut, [this](const std::string&) { Hide(); });
  // A hidden hub reads its figures again when it shows.
  OnChange(Change::Money, [this](const std::string&) {
    if (gameObject().activeInHierarchy()) RefreshBalance();
  });
  Wire(HeadBtn, [] {
    Open<NFT_User>();
    NFTLog::Instance().Log(Logs::Main_HeadIcon_click);
  });
  Wire(CoinBtn, [] { Open<NFT_Blance>(); });
  Wire(CommunityBtn, [] { engine::Device::OpenURL(NFTConfig::Instance().discord); });
  Wire(GuideFlowBtn, [] { Open<NFT_GuideFlow>(); });
  Wire(EnergyBtn, [] { Open<NFT_BuyStamina>(); });
  Wire(SignInBtn, [] { Open<NFT_SignIn>(); });
  Wire(RetryBtn, [this] { OnRetryBtn(); });
}

// The retry button is hidden here because ShowOffline may have left it on. EnergyBtn is not
// switched on here, since only RefreshEnergyBtn can tell whether it belongs.
void NFT_Main::Show() {
  for (const auto& p : Parts) parts::SetShown(p.get(), true);
  parts::SetShown(RetryBtn, false);
  NFTScreenBase::Show();
}

void NFT_Main::ShowOffline() {
  gameObject().SetActive(true);  // no refresh: nothing is asked without a login
  for (const auto& p : Parts) parts::SetShown(p.get(), false);
  // EnergyBtn has its own rule for being shown, so it is hidden by itself and not left to the
  // Parts loop.
  parts::SetShown(EnergyBtn, false);
  parts::SetShown(RetryBtn, true);
}

void NFT_Main::OnRetryBtn() {
  // One login attempt at a time: presses are ignored until the answer clears the flag, whether the
  // login worked or not.
  if (_retrying) return;
  _retrying = true;
  engine::Ref<NFT_Main> self(this);
  start_up::KeepLoggedIn([self](bool ok) {
    NFT_Main* me = self.get();
    if (!me) return;
    me->_retrying = false;
    if (ok)
      me->Show();
    else
      NFT_QuestionMarkTips::ShowTips("NOT CONNECTED", "The NFT service did not log you in.\nTry again later.", false);
  });
}

// The "0" and the hidden picture stand until the replies arrive, so a failed request leaves them
// and not the figures of an earlier showing.
void NFT_Main::Refresh() {
  parts::SetShown(HeadIcon, false);
  parts::SetText(BlanceText, "0");
  RefreshBalance();
  parts::LoadAvatar(*this, HeadIcon, this);
  RefreshEnergyBtn();
}

void NFT_Main::RefreshBalance() {
  engine::Ref<NFT_Main> self(this);
  API::Withdraw::Instance().Withdraw_AssetsBalance(
      [self](std::optional<API::Withdraw::WithdrawAssetsBalanceResult> r) {
        // A reply that comes after a run hid the hub is dropped.
        NFT_Main* me = self.get();
        if (!me || !me->gameObject().activeInHierarchy() || !r || !r->success || !r->data) return;
        if (auto text = VxtDollars(*r->data)) parts::SetText(me->BlanceText, *text);
      },
      this);
}

// Hides the button first, then chains two requests: the id in use, then the owned hippos to find
// that id's type. A failure at either step, an id not in the list or a hippo of type 0 leaves the
// button hidden.
void NFT_Main::RefreshEnergyBtn() {
  parts::SetShown(EnergyBtn, false);
  engine::Ref<NFT_Main> self(this);
  API::Game::Instance().Game_GetUsingHippo(
      [self](std::optional<API::Game::GameGetUsingHippoResult> used) {
        if (!self || !self->gameObject().activeInHierarchy() || !used || !used->success) return;
        std::string usedId = used->data.value_or("");
        API::NFTS::Instance().NFTS_MyHippos(
            [self, usedId](std::optional<API::NFTS::NFTSMyHipposResult> r) {
              NFT_Main* me = self.get();
              // The hub is checked again because it can be hidden between the first reply and this
              // one.
              if (!me || !me->gameObject().activeInHierarchy() || !r || !r->success || !r->data) return;
              for (const auto& hippo : *r->data)
                if (hippo.ID() == usedId && hippo.type != 0) {
                  parts::SetShown(me->EnergyBtn, true);
                  return;
                }
            },
            self.get());
      },
      this);
}

void NFT_Main::Update() {
  // HasInstance is asked first, so the old text stays while there is no user object.
  if (GoldText && User::HasInstance()) parts::SetText(GoldText, std::to_string(User::Instance()->Data().money));
}

}  // namespace NFT
