/*
 * Adds to the potion purchase a text about the hippo in use. Two requests run in a chain: the
 * hippo's record gives its name and full stamina, then a second call gives its present stamina,
 * and only then is the text set.
 */
#include "src/nft/screens/NFT_BuyStamina.h"

#include "engine/ui/Button.h"
#include "src/nft/api/Game.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_BuyStamina, PotionPurchase) { fields.Add("BuyBtn", &NFT_BuyStamina::BuyBtn); }

// With stamina 3 of 10 the text says "from 3 to 10"; with 10 of 10 it says no potion is needed.
std::string NFT_BuyStamina::Body(const std::string& hippoName, long long stamina, long long full) {
  // The service refuses the potion at full stamina.
  if (stamina >= full)
    return hippoName + ", the hippo in use, has full stamina (" + std::to_string(full) + "): no potion is needed now.";
  return "Refills the stamina of " + hippoName + ", the hippo in use, from " + std::to_string(stamina) + " to " +
         std::to_string(full) + ".";
}

void NFT_BuyStamina::Refresh() {
  PotionPurchase::Refresh();
  engine::Ref<NFT_BuyStamina> self(this);
  NFT_HipposCard::ShowHippoInUse({}, this, *this, [self](API::NFTS::NFTSData& h) {
    NFT_BuyStamina* me = self.get();
    const auto& props = h.HipposProperties();
    if (!me || !props) return;
    // Name and limit are copied out of the record, as the second reply comes after this handler
    // has returned.
    std::string name = h.name.value_or("Hippo") + " " + h.IDName();
    long long full = props->stamina;
    API::Game::Instance().Game_Stamina(
        [self, name, full](std::optional<API::Game::GameStaminaResult> r) {
          NFT_BuyStamina* me = self.get();
          if (me && r && r->success && r->data) parts::SetText(me->BodyText, Body(name, *r->data, full));
        },
        me);
  });
}

}  // namespace NFT
