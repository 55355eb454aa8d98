/*
 * Adds the hippo in use to the potion purchase screen: the base class handles the purchase, and
 * the body text is written once the hippo's data arrives.
 */
#include "src/nft/screens/NFT_Renew.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Renew, PotionPurchase) {
  fields.Add("RenewBtn", &NFT_Renew::RenewBtn).Add("Hippo", &NFT_Renew::Hippo);
}

// A health of 30 gives "its 30 days of health start again"; without a value the sentence stops
// after the hippo.
std::string NFT_Renew::Body(const std::string& hippoName, std::optional<long long> healthDays) {
  if (!healthDays) return "Restores the health of " + hippoName + ", the hippo in use.";
  return "Restores the health of " + hippoName + ", the hippo in use: its " + std::to_string(*healthDays) +
         (*healthDays == 1 ? " day" : " days") + " of health start again.";
}

void NFT_Renew::Refresh() {
  PotionPurchase::Refresh();
  engine::Ref<NFT_Renew> self(this);
  NFT_HipposCard::ShowHippoInUse(Hippo, this, *this, [self](API::NFTS::NFTSData& h) {
    NFT_Renew* me = self.get();
    if (!me) return;
    // Missing properties become "not known", which differs from a known health of 0, shown as "0
    // days".
    const auto& props = h.HipposProperties();
    parts::SetText(me->BodyText, Body(h.name.value_or("Hippo") + " " + h.IDName(),
                                      props ? std::optional<long long>(props->health) : std::nullopt));
  });
}

}  // namespace NFT
