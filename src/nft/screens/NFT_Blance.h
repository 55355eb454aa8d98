#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace NFT {

// The player's money: the spending balances the service keeps and the wallet's
// own balances with the address and the owned hippos, with the ways to
// transfer, receive and exchange.
class NFT_Blance : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Blance)
 public:
  engine::Ref<engine::GameObject> Centralization, Distributed;
  engine::Ref<engine::Transform> AssetsListRoot;
  engine::Ref<engine::GameObject> AssetsListTemplate;
  engine::Ref<engine::Transform> WalletListRoot;
  engine::Ref<engine::GameObject> WalletListTemplate;
  engine::Ref<engine::Transform> HipposRoot;
  engine::Ref<engine::GameObject> HipposTemplate;
  engine::Ref<engine::Text> BlanceText, AdressText;
  engine::Ref<engine::Button> SpendingBtn, WalletBtn;
  engine::Ref<engine::Button> SpendingHelpBtn, WalletHelpBtn, HelpBtn;
  engine::Ref<engine::Button> SpendingTransferBtn, TransferBtn;
  engine::Ref<engine::Button> ExchangeBNBBtn, TradeBtn;
  engine::Ref<engine::Button> CopyAdressBtn, CopySecretBtn;
  engine::Ref<engine::Button> ReceiveBtn, SettingBtn, CloseBtn;

  // Shows the spending view (true) or the wallet view.
  void ShowView(bool spending);

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  void RefreshSpending();
  void RefreshWallet();
  void RefreshHippos();
};

}  // namespace NFT
