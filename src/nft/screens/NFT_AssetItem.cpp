/*
 * Fills one row of a balance list from either a spending or a wallet record. Each SetData first
 * settles the record's dollar text, then hands name, amount and second line to Fill, the one place
 * that touches the row's labels and icon. The caller's record is changed on the way, so a list can
 * go on to use the same dollar text that the row shows.
 */
#include "src/nft/screens/NFT_AssetItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_AssetItem, engine::Component) {
  fields.Add("Icon", &NFT_AssetItem::Icon);
  fields.Add("NameText", &NFT_AssetItem::NameText);
  fields.Add("FreeText", &NFT_AssetItem::FreeText);
  fields.Add("toUsdText", &NFT_AssetItem::toUsdText);
}

std::string NFT_AssetItem::SpendingDollars(const API::Withdraw::WithdrawAssetsBalanceData& data) {
  if (data.assetsType == "USDC") return data.balance;
  if (data.assetsType != "VXT") return data.toUsd;
  // A balance of "17000" gives "1.70000000". When the balance text is not a number, the service's
  // own value stands in, so the row still has something to print.
  return Format::VxtDollars(data.balance, 8).value_or(data.toUsd);
}

void NFT_AssetItem::SetData(API::Withdraw::WithdrawAssetsBalanceData& data) {
  data.toUsd = SpendingDollars(data);
  Fill(data.assetsType, data.free, "≈$" + data.toUsd);
}

void NFT_AssetItem::SetData(API::Wallet::WalletBlanceData& data) {
  if (data.asset == "USDC") data.toUsd = data.balance;
  // The chain's own coin has no price here; the row says what it is for instead.
  Fill(data.asset, data.balance, data.native ? std::string(kNativeNote) : "≈$" + data.toUsd);
}

void NFT_AssetItem::Fill(const std::string& name, const std::string& amount, const std::string& second) {
  parts::SetText(NameText, name);
  parts::SetText(FreeText, amount);
  parts::SetText(toUsdText, second);
  // A currency without a sprite of its own leaves the icon empty.
  if (engine::Image* icon = Icon.get()) icon->SetSprite(engine::Sprites::Load("ICON/" + name));
}

}  // namespace NFT
