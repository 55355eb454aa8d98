/*
 * Asks the wallet service for the key on Refresh, shows it in the label and lets the player copy
 * it from there. The label is the only place this screen keeps the key.
 */
#include "src/nft/screens/NFT_ExportPrivateKey.h"

#include "engine/ui/Text.h"
#include "src/nft/api/Utility.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/screens/NFT_CopyTips.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_ExportPrivateKey, NFTScreenBase) {
  fields.Add("KeyText", &NFT_ExportPrivateKey::KeyText);
  fields.Add("CopyBtn", &NFT_ExportPrivateKey::CopyBtn);
  fields.Add("CloseBtn", &NFT_ExportPrivateKey::CloseBtn);
}

void NFT_ExportPrivateKey::WireButtons() {
  Wire(CopyBtn, [this] { OnCopyBtn(); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_ExportPrivateKey::Refresh() {
  // Cleared before the request, so a key from an earlier showing is not left standing while the
  // reply is awaited or if it fails.
  if (engine::Text* t = KeyText.get()) t->SetText("");
  engine::Ref<engine::Text> label = KeyText;
  // On this screen: closing it drops the reply.
  API::Wallet::Instance().Wallet_ExportKey(
      [label](std::optional<API::Wallet::WalletExportKeyResult> r) {
        if (r && r->success && r->data)
          if (engine::Text* t = label.get()) t->SetText(*r->data);
      },
      this);
}

void NFT_ExportPrivateKey::OnCopyBtn() {
  engine::Text* t = KeyText.get();
  // Until a reply has filled the label there is nothing to copy, and no tip claims otherwise.
  if (!t || t->text.empty()) return;
  Utility::CopySecret(t->text);
  NFT_CopyTips::ShowAt(CopyBtn);
}

}  // namespace NFT
