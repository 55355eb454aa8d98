/*
 * Turns a typed recovery phrase into a login request and reports the result through Complete, or
 * goes back to the create screen. While a login is outstanding the lock makes both buttons do
 * nothing. The reply releases the lock, closes the screen whether the login worked or not, and
 * then runs the callback.
 */
#include "src/nft/screens/NFT_WalletLogin.h"

#include "engine/core/Log.h"
#include "engine/ui/InputField.h"
#include "src/nft/api/NFTLog.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/screens/NFT_WalletCreate.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_WalletLogin, NFTScreenBase) {
  fields.Add("WordsInput", &NFT_WalletLogin::WordsInput);
  fields.Add("ImportBtn", &NFT_WalletLogin::ImportBtn);
  fields.Add("SkipBtn", &NFT_WalletLogin::SkipBtn);
}

void NFT_WalletLogin::WireButtons() {
  Wire(ImportBtn, [this] { OnImportBtn(); });
  Wire(SkipBtn, [this] { OnSkipBtn(); });
}

void NFT_WalletLogin::OnImportBtn() {
  engine::InputField* input = WordsInput.get();
  if (_lock || !input || input->text().empty()) return;
  _lock = true;
  engine::Ref<NFT_WalletLogin> self(this);
  // Sent exactly as typed: no trimming, no change of case.
  API::Wallet::Instance().Wallet_Login(input->text(), [self](std::optional<API::Wallet::WalletLoginResult> r) {
    NFT_WalletLogin* s = self.get();
    if (!s) return;
    s->_lock = false;
    // Copied out before Close, so the call below doesn't depend on a member of a closed screen.
    auto complete = s->Complete;
    bool ok = r && r->success;
    if (ok) NFTLog::Instance().Log(Logs::Register_ImportWallet_finish);
    engine::Log::Info(ok ? "钱包登陆成功" : "钱包登陆失败");
    s->Close();
    if (complete) complete(ok);
  });
  NFTLog::Instance().Log(Logs::Register_ImportWallet_click);
}

void NFT_WalletLogin::OnSkipBtn() {
  if (_lock) return;
  // Skipping hands the callback on without running it, so the create screen can still report a
  // result.
  OpenFresh<NFT_WalletCreate>([this](NFT_WalletCreate& next) { next.Complete = Complete; });
  Close();
}

}  // namespace NFT
