/*
 * Offers a new wallet, the import or play without a wallet, and carries the Complete callback
 * through the onboarding. Registering and importing hand it to the next screen, while "later" ends
 * the onboarding here by calling it with false. During a registration _lock stops all three
 * buttons, so the callback cannot be handed on or run while the reply is still due.
 */
#include "src/nft/screens/NFT_WalletCreate.h"

#include "engine/core/Log.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTLog.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_WalletLogin.h"
#include "src/nft/screens/NFT_WalletRegister.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_WalletCreate, NFTScreenBase) {
  fields.Add("RegisterBtn", &NFT_WalletCreate::RegisterBtn);
  fields.Add("LoginBtn", &NFT_WalletCreate::LoginBtn);
  fields.Add("LaterBtn", &NFT_WalletCreate::LaterBtn);
}

void NFT_WalletCreate::WireButtons() {
  Wire(RegisterBtn, [this] { OnRegisterBtn(); });
  Wire(LoginBtn, [this] { OnLoginBtn(); });
  Wire(LaterBtn, [this] { OnLaterBtn(); });
}

void NFT_WalletCreate::OnRegisterBtn() {
  if (_lock) return;
  _lock = true;
  engine::Ref<NFT_WalletCreate> self(this);
  // On the client, not this screen: the result arrives even if the screen went meanwhile.
  API::Wallet::Instance().Wallet_Register(NFTConfig::Id(), [self](std::optional<API::Wallet::WalletRegisterResult> r) {
    NFT_WalletCreate* s = self.get();
    if (!s) return;
    // Released before the outcome is looked at, so a refused or unanswered registration can be
    // tried again.
    s->_lock = false;
    auto complete = s->Complete;
    if (r && r->success) {
      NFTLog::Instance().Log(Logs::Register_CreateWallet_finish);
      engine::Log::Info("注册钱包成功，开始钱包登陆");
      OpenFresh<NFT_WalletRegister>([&](NFT_WalletRegister& next) { next.Complete = complete; });
      s->Close();
      return;
    }
    engine::Log::Info("注册钱包失败");
    NFT_QuestionMarkTips::ShowTips("NO WALLET YET", parts::FailureText(r ? r->msg : std::string()), false);
  });
  NFTLog::Instance().Log(Logs::Register_CreateWallet_click);
}

void NFT_WalletCreate::OnLaterBtn() {
  if (_lock) return;
  // Copied before Close, so the call afterwards does not depend on a member of the closed screen.
  auto complete = Complete;
  Close();
  if (complete) complete(false);
}

void NFT_WalletCreate::OnLoginBtn() {
  if (_lock) return;
  // The next screen gets its own copy of Complete before this one closes, which keeps the way to
  // report the end of the onboarding.
  OpenFresh<NFT_WalletLogin>([this](NFT_WalletLogin& next) { next.Complete = Complete; });
  Close();
}

}  // namespace NFT
