/*
 * Imports a wallet from the typed phrase and ends the onboarding with true once the login
 * succeeds. OnImportBtn compares the phrase with the one kept on the device; a different one has
 * to pass NFT_ForgetWallet first, and both ways lead to SendImport. Skipping hands Complete to a
 * fresh NFT_WalletCreate, so the player can move between the two screens without losing the
 * callback.
 */
#include "src/nft/screens/NFT_WalletLogin.h"

#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/InputField.h"
#include "src/nft/api/NFTLog.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_ForgetWallet.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_WalletCreate.h"
#include "src/nft/screens/ScreenParts.h"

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

bool NFT_WalletLogin::SamePhrase(const std::string& a, const std::string& b) {
  auto words = [](const std::string& text) {
    // Reading with >> drops leading, trailing and repeated whitespace, but case still counts: "
    // one  two" equals "one two", while "One two" does not.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  };
  return words(a) == words(b);
}

void NFT_WalletLogin::OnImportBtn() {
  engine::InputField* input = WordsInput.get();
  if (_lock || !input || input->text().empty()) return;
  NFTLog::Instance().Log(Logs::Register_ImportWallet_click);
  // A wallet kept on this device is replaced only after the question and a second yes.
  const auto& record = NFTServer::Instance()->WalletData();
  // Typing the kept phrase again replaces nothing, so it goes out without a question, as it does
  // when there is no stored phrase to compare.
  if (record && record->data && record->data->words && !SamePhrase(*record->data->words, input->text())) {
    engine::Ref<NFT_WalletLogin> self(this);
    NFT_ForgetWallet::Ask(NFT_ForgetWallet::Purpose::Import, [self] {
      if (NFT_WalletLogin* s = self.get()) s->SendImport();
    });
    return;
  }
  SendImport();
}

void NFT_WalletLogin::SendImport() {
  engine::InputField* input = WordsInput.get();
  // Checked again because the field may have changed, or another import begun, while the question
  // was open. The text sent is the one in the field now, not the one at the first tap.
  if (_lock || !input || input->text().empty()) return;
  _lock = true;
  engine::Ref<NFT_WalletLogin> self(this);
  // Sent exactly as typed: no trimming, no change of case.
  API::Wallet::Instance().Wallet_Login(input->text(), [self](std::optional<API::Wallet::WalletLoginResult> r) {
    NFT_WalletLogin* s = self.get();
    if (!s) return;
    s->_lock = false;
    bool ok = r && r->success;
    engine::Log::Info(ok ? "钱包登陆成功" : "钱包登陆失败");
    if (!ok) {
      // The screen stays, with the phrase as typed, for another try.
      NFT_QuestionMarkTips::ShowTips("NOT IMPORTED", parts::FailureText(r ? r->msg : std::string()), false);
      return;
    }
    NFTLog::Instance().Log(Logs::Register_ImportWallet_finish);
    // Copied while the screen is still there, so that the callback can run last, after Close.
    auto complete = s->Complete;
    s->Close();
    if (complete) complete(true);
  });
}

void NFT_WalletLogin::OnSkipBtn() {
  if (_lock) return;
  OpenFresh<NFT_WalletCreate>([this](NFT_WalletCreate& next) { next.Complete = Complete; });
  Close();
}

}  // namespace NFT
