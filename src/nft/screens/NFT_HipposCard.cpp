/*
 * Fills a hippo card from service data and can look up the hippo in use for it. The lookup chains
 * two requests: the first yields the id in use, the second the owned hippos, and the entry with
 * that id goes to SetData and then to the caller's callback. A failed reply or an id not in the
 * list ends the chain without touching the card.
 */
#include "src/nft/screens/NFT_HipposCard.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Game.h"
#include "src/nft/screens/NFT_HipposImage.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_HipposCard, engine::Component) {
  fields.Add("Icon", &NFT_HipposCard::Icon);
  fields.Add("TokenText", &NFT_HipposCard::TokenText);
  fields.Add("EfficiencyText", &NFT_HipposCard::EfficiencyText);
  fields.Add("HealthText", &NFT_HipposCard::HealthText);
  fields.Add("StaminaText", &NFT_HipposCard::StaminaText);
  fields.Add("AdvTag", &NFT_HipposCard::AdvTag);
}

std::string EfficiencyRange(const API::NFTS::HipposProperties* p) {
  // Each position is checked on its own: a single value 5 gives "5~?", and null properties give
  // "?~?".
  auto at = [p](size_t i) { return p && p->efficiency.size() > i ? std::to_string(p->efficiency[i]) : std::string("?"); };
  return at(0) + "~" + at(1);
}

void NFT_HipposCard::Awake() {
  // The picture stays hidden until SetData has something to show.
  if (NFT_HipposImage* icon = Icon.get()) icon->gameObject().SetActive(false);
}

static void Put(engine::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}

void NFT_HipposCard::SetData(API::NFTS::NFTSData& hippo) {
  if (NFT_HipposImage* icon = Icon.get()) {
    icon->gameObject().SetActive(true);
    // An avatar code selects the layered drawing; without one the icon downloads the hippo's
    // picture.
    std::string avatar = hippo.avatar.value_or("");
    if (avatar.empty())
      icon->SetData(hippo);
    else
      icon->SetAvatar(avatar);
  }
  Put(TokenText.get(), hippo.IDName());
  const auto& p = hippo.HipposProperties();
  const API::NFTS::HipposProperties* props = p ? &*p : nullptr;
  Put(EfficiencyText.get(), EfficiencyRange(props));
  Put(HealthText.get(), props ? std::to_string(props->health) : "?");
  Put(StaminaText.get(), props ? std::to_string(props->stamina) : "?");
  if (engine::Image* tag = AdvTag.get()) tag->gameObject().SetActive(hippo.type != 0);
}

void NFT_HipposCard::ShowHippoInUse(engine::Ref<NFT_HipposCard> card, engine::Component* idHost,
                                    engine::Component& listHost, std::function<void(API::NFTS::NFTSData&)> shown) {
  // The list host may be destroyed while the id request is under way, so it is held as a Ref and
  // tested before the second request uses it.
  engine::Ref<engine::Component> host(&listHost);
  API::Game::Instance().Game_GetUsingHippo(
      [card, host, shown](std::optional<API::Game::GameGetUsingHippoResult> used) {
        if (!host || !used || !used->success) return;
        std::string usedid = used->data.value_or("");
        API::NFTS::Instance().NFTS_MyHippos(
            [card, usedid, shown](std::optional<API::NFTS::NFTSMyHipposResult> r) {
              if (!r || !r->success || !r->data) return;
              for (auto& h : *r->data)
                if (h.ID() == usedid) {
                  // The card may be gone by now; `shown` still gets the hippo.
                  if (NFT_HipposCard* c = card.get()) c->SetData(h);
                  if (shown) shown(h);
                  return;
                }
            },
            host.get());
      },
      idHost);
}

}  // namespace NFT
