/*
 * Shows the spending balances and the wallet as two views of one screen, and opens the screens for
 * transfer, receiving, exchange and settings. A refresh starts three independent requests; each
 * clears its own list first and fills it from a row template when the reply arrives, so the
 * replies may come in any order. A money change reloads the two balance lists but not the hippos,
 * while an e-mail change shows and refreshes the whole screen. Reply handlers reach the screen
 * through a Ref, because it may be closed while a request is under way.
 */
#include "src/nft/screens/NFT_Blance.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/api/Utility.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/NFT_AssetItem.h"
#include "src/nft/screens/NFT_Community.h"
#include "src/nft/screens/NFT_CopyTips.h"
#include "src/nft/screens/NFT_HipposPreviewItem.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_Receive.h"
#include "src/nft/screens/NFT_Setting.h"
#include "src/nft/screens/NFT_Trade.h"
#include "src/nft/screens/NFT_Transfer.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Blance, NFTScreenBase) {
  fields.Add("Centralization", &NFT_Blance::Centralization);
  fields.Add("Distributed", &NFT_Blance::Distributed);
  fields.Add("AssetsListRoot", &NFT_Blance::AssetsListRoot);
  fields.Add("AssetsListTemplate", &NFT_Blance::AssetsListTemplate);
  fields.Add("WalletListRoot", &NFT_Blance::WalletListRoot);
  fields.Add("WalletListTemplate", &NFT_Blance::WalletListTemplate);
  fields.Add("HipposRoot", &NFT_Blance::HipposRoot);
  fields.Add("HipposTemplate", &NFT_Blance::HipposTemplate);
  fields.Add("BlanceText", &NFT_Blance::BlanceText);
  fields.Add("AdressText", &NFT_Blance::AdressText);
  fields.Add("SpendingBtn", &NFT_Blance::SpendingBtn);
  fields.Add("WalletBtn", &NFT_Blance::WalletBtn);
  fields.Add("SpendingHelpBtn", &NFT_Blance::SpendingHelpBtn);
  fields.Add("WalletHelpBtn", &NFT_Blance::WalletHelpBtn);
  fields.Add("HelpBtn", &NFT_Blance::HelpBtn);
  fields.Add("SpendingTransferBtn", &NFT_Blance::SpendingTransferBtn);
  fields.Add("TransferBtn", &NFT_Blance::TransferBtn);
  fields.Add("ExchangeBNBBtn", &NFT_Blance::ExchangeBNBBtn);
  fields.Add("TradeBtn", &NFT_Blance::TradeBtn);
  fields.Add("CopyAdressBtn", &NFT_Blance::CopyAdressBtn);
  fields.Add("CopySecretBtn", &NFT_Blance::CopySecretBtn);
  fields.Add("ReceiveBtn", &NFT_Blance::ReceiveBtn);
  fields.Add("SettingBtn", &NFT_Blance::SettingBtn);
  fields.Add("CloseBtn", &NFT_Blance::CloseBtn);
}

// One flag drives both halves, so they can't end up both shown or both hidden. Switching sends no
// request, since Refresh fills both views whichever is visible.
void NFT_Blance::ShowView(bool spending) {
  parts::SetShown(Centralization.get(), spending);
  parts::SetShown(Distributed.get(), !spending);
}

void NFT_Blance::WireButtons() {
  OnChange(Change::Email, [this](const std::string&) { Show(); });
  OnChange(Change::Money, [this](const std::string&) {
    RefreshSpending();
    RefreshWallet();
  });
  Wire(SpendingBtn, [this] { ShowView(true); });
  Wire(WalletBtn, [this] { ShowView(false); });
  Wire(SpendingHelpBtn, [] { NFT_QuestionMarkTips::ShowTips(1001, true); });
  Wire(WalletHelpBtn, [] { NFT_QuestionMarkTips::ShowTips(1003, true); });
  Wire(HelpBtn, [] { Open<NFT_Community>(); });
  Wire(SpendingTransferBtn, [] { Open<NFT_Transfer>(); });
  Wire(TransferBtn, [] { Open<NFT_Transfer>(); });
  Wire(ExchangeBNBBtn, [this] {
    engine::Ref<NFT_Blance> self(this);
    // The callback is set before the trade screen is shown. It holds a Ref and not the bare
    // pointer, since this screen may be gone by the time the trade screen closes.
    Open<NFT_Trade>([self](NFT_Trade& t) {
      t.OnClose = [self] {
        if (self) self->Show();
      };
    });
  });
  // Open reuses a trade screen that already exists, which may still carry the callback set by the
  // other button; clearing it stops that one from showing this screen again.
  Wire(TradeBtn, [] { Open<NFT_Trade>([](NFT_Trade& t) { t.OnClose = {}; }); });
  Wire(CopyAdressBtn, [this] {
    Utility::Copy(parts::WalletAddress());
    NFT_CopyTips::ShowAt(CopyAdressBtn);
  });
  Wire(CopySecretBtn, [this] {
    engine::Ref<NFT_Blance> self(this);
    // The key goes straight from the reply to the clipboard call and is not kept in a field of
    // this screen. The tip appears only after the copy, so a failed export shows none.
    API::Wallet::Instance().Wallet_ExportKey(
        [self](std::optional<API::Wallet::WalletExportKeyResult> r) {
          if (!self || !r || !r->success || !r->data) return;
          Utility::CopySecret(*r->data);
          NFT_CopyTips::ShowAt(self->CopySecretBtn);
        },
        this);
  });
  Wire(ReceiveBtn, [] { Open<NFT_Receive>(); });
  Wire(SettingBtn, [] { Open<NFT_Setting>(); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_Blance::Refresh() {
  RefreshSpending();
  parts::SetText(AdressText, parts::ShortAddress(parts::WalletAddress()));
  RefreshWallet();
  RefreshHippos();
}

void NFT_Blance::RefreshSpending() {
  parts::ClearChildren(AssetsListRoot.get());
  engine::Ref<NFT_Blance> self(this);
  API::Withdraw::Instance().Withdraw_AssetsBalance([self](std::optional<API::Withdraw::WithdrawAssetsBalanceResult> r) {
    NFT_Blance* me = self.get();
    if (!me || !r || !r->success || !r->data || !me->AssetsListTemplate) return;
    const std::string path = parts::TemplateOf(*me->AssetsListTemplate.get());
    // Each entry is taken by copy because SetData writes the dollar text into the record it is
    // given.
    for (auto entry : *r->data)
      if (engine::GameObject* row = parts::Spawn(path, me->AssetsListRoot.get()))
        if (auto* item = row->GetComponent<NFT_AssetItem>()) item->SetData(entry);
  });
}

void NFT_Blance::RefreshWallet() {
  parts::ClearChildren(WalletListRoot.get());
  engine::Ref<NFT_Blance> self(this);
  API::Wallet::Instance().Wallet_Balance(
      [self](std::optional<API::Wallet::WalletBlanceResult> r) {
        NFT_Blance* me = self.get();
        if (!me || !r || !r->success || !me->WalletListTemplate) return;
        const std::string path = parts::TemplateOf(*me->WalletListTemplate.get());
        // Collects one dollar text for each entry that is not the chain's own coin, to be added up
        // once the rows are built.
        std::vector<std::string> dollars;
        // A successful reply without data counts as an empty wallet: no rows are made and the
        // total reads "0". The spending list instead stops at such a reply.
        for (auto entry : r->data.value_or(std::vector<API::Wallet::WalletBlanceData>{})) {
          if (engine::GameObject* row = parts::Spawn(path, me->WalletListRoot.get()))
            if (auto* item = row->GetComponent<NFT_AssetItem>()) item->SetData(entry);
          // Read after SetData, which puts the balance of a USDC entry into toUsd; taken earlier,
          // the total could differ from the rows. With USDC "2.5", another currency worth "300.25"
          // and the chain's own coin, the list holds two texts and the total is "302.75".
          if (!entry.native) dollars.push_back(entry.toUsd);
        }
        // Summed on the decimal texts; a dollar value that is not a number leaves no total to show.
        // The chain's own coin has no dollar value, so it is not in the total.
        parts::SetText(me->BlanceText, Format::Sum(dollars).value_or("--"));
      },
      this);
}

void NFT_Blance::RefreshHippos() {
  engine::Transform* root = HipposRoot.get();
  engine::Transform* parent = root ? root->parent() : nullptr;
  // The area to hide is the grandparent of the list root, so it covers more than the tiles
  // themselves. Moving the root to another depth in the template changes which object is hidden;
  // with either ancestor absent there is no area.
  engine::GameObject* area = parent && parent->parent() ? &parent->parent()->gameObject() : nullptr;
  // Hidden before the request, so the area stays out of sight while loading and after a failed
  // reply.
  parts::SetShown(area, false);
  parts::ClearChildren(root);
  engine::Ref<NFT_Blance> self(this);
  // The area is held by its own Ref, as it is a separate object that the reply handler uses later.
  engine::Ref<engine::GameObject> areaRef(area);
  API::NFTS::Instance().NFTS_MyHippos(
      [self, areaRef](std::optional<API::NFTS::NFTSMyHipposResult> r) {
        NFT_Blance* me = self.get();
        if (!me || !r || !r->success || !r->data || !me->HipposTemplate) return;
        const std::string path = parts::TemplateOf(*me->HipposTemplate.get());
        for (const auto& hippo : *r->data)
          if (engine::GameObject* tile = parts::Spawn(path, me->HipposRoot.get()))
            if (auto* item = tile->GetComponent<NFT_HipposPreviewItem>()) item->SetData(hippo);
        // Shown only after the tiles are made, and only when there is at least one hippo.
        parts::SetShown(areaRef.get(), !r->data->empty());
      },
      this);
}

}  // namespace NFT
