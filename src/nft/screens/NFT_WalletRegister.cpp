/*
 * Fills the address and phrase labels from the stored wallet record, copies either one on a tap,
 * and logs in with the recorded phrase when the user finishes. The lock covers finishing and
 * switching to the import screen, while copying still works during a login. Complete is run by the
 * login's reply or handed to the import screen.
 */
#include "src/nft/screens/NFT_WalletRegister.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTLog.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/NFT_CopyTips.h"
#include "src/nft/screens/NFT_Gift.h"
#include "src/nft/screens/NFT_WalletLogin.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_WalletRegister, NFTScreenBase) {
  fields.Add("AdressText", &NFT_WalletRegister::AdressText);
  fields.Add("SecretText", &NFT_WalletRegister::SecretText);
  fields.Add("AdressCopyBtn", &NFT_WalletRegister::AdressCopyBtn);
  fields.Add("SecretCopyBtn", &NFT_WalletRegister::SecretCopyBtn);
  fields.Add("CompleteBtn", &NFT_WalletRegister::CompleteBtn);
  fields.Add("LoginBtn", &NFT_WalletRegister::LoginBtn);
}

void NFT_WalletRegister::WireButtons() {
  Wire(AdressCopyBtn, [this] { OnAdressCopyBtn(); });
  Wire(SecretCopyBtn, [this] { OnSecretCopyBtn(); });
  Wire(CompleteBtn, [this] { OnCompleteBtn(); });
  Wire(LoginBtn, [this] { OnLoginBtn(); });
}

void NFT_WalletRegister::Refresh() {
  const auto& record = NFTServer::Instance()->WalletData();
  // Without a record the labels keep the text they already had.
  if (!record || !record->data) return;
  if (engine::Text* t = AdressText.get()) t->SetText(record->data->walletAddress);
  if (engine::Text* t = SecretText.get()) t->SetText(PhraseLines(record->data->words.value_or("")));
}

// Counts spaces, not words. Twelve words with single spaces between them have 11 spaces; the 4th
// and 8th become line breaks, which gives three lines of four. A double space counts twice, and
// the length never changes.
std::string NFT_WalletRegister::PhraseLines(const std::string& words) {
  std::string out = words;
  int spaces = 0;
  for (char& c : out)
    if (c == ' ' && ++spaces % kWordsPerLine == 0) c = '\n';
  return out;
}

void NFT_WalletRegister::OnAdressCopyBtn() {
  if (engine::Text* t = AdressText.get()) Utility::Copy(t->text);
  NFTLog::Instance().Log(Logs::Register_CopyWalletAdress_click);
  NFT_CopyTips::ShowAt(AdressCopyBtn);
}

void NFT_WalletRegister::OnSecretCopyBtn() {
  // The phrase itself, not the label's lines.
  const auto& record = NFTServer::Instance()->WalletData();
  if (record && record->data && record->data->words) Utility::CopySecret(*record->data->words);
  NFTLog::Instance().Log(Logs::Register_CopyWalletSecret_click);
  NFT_CopyTips::ShowAt(SecretCopyBtn);
}

void NFT_WalletRegister::OnCompleteBtn() {
  if (_lock) return;
  const auto& record = NFTServer::Instance()->WalletData();
  std::string words = record && record->data ? record->data->words.value_or("") : "";
  _lock = true;
  engine::Ref<NFT_WalletRegister> self(this);
  API::Wallet::Instance().Wallet_Login(words, [self](std::optional<API::Wallet::WalletLoginResult> r) {
    NFT_WalletRegister* s = self.get();
    // If the screen is gone when the reply comes, the result is dropped and Complete isn't run.
    if (!s) return;
    s->_lock = false;
    auto complete = s->Complete;
    s->Close();
    if (r && r->success) {
      engine::Log::Info("钱包登陆成功");
      // The callback runs before the gift screen opens, so whatever it opens or closes comes
      // first.
      if (complete) complete(true);
      Open<NFT_Gift>();
    } else {
      engine::Log::Info("钱包登陆失败");
      if (complete) complete(false);
    }
  });
}

void NFT_WalletRegister::OnLoginBtn() {
  if (_lock) return;
  OpenFresh<NFT_WalletLogin>([this](NFT_WalletLogin& next) { next.Complete = Complete; });
  Close();
}

}  // namespace NFT
