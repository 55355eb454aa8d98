/*
 * Runs the screen after a won level through a chain of replies. Refresh asks for the hippos first,
 * because whether one is of type 1 chooses between the active and inactive panels, and only then
 * for the earnings. That reply leads to OnEarned, to a stamina or health panel, or to OnRefused. A
 * timer beside the chain brings the skip button even if no reply comes. Closing hands control back
 * through OnComplete.
 */
#include "src/nft/screens/NFT_Result.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/core/MonoTimer.h"
#include "src/nft/api/Game.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/NFT_Blance.h"
#include "src/nft/screens/NFT_BuyStamina.h"
#include "src/nft/screens/NFT_Renew.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Result, NFTScreenBase) {
  fields.Add("RewardText", &NFT_Result::RewardText);
  fields.Add("TopRewardText", &NFT_Result::TopRewardText);
  fields.Add("RewardPanel", &NFT_Result::RewardPanel);
  fields.Add("RefusedText", &NFT_Result::RefusedText);
  fields.Add("ResultTypes", &NFT_Result::ResultTypes);
  fields.Add("SkipBtn", &NFT_Result::SkipBtn);
  fields.Add("ReplenishStaminaBtn", &NFT_Result::ReplenishStaminaBtn);
  fields.Add("RestoreHealthBtn", &NFT_Result::RestoreHealthBtn);
  fields.Add("WithdrawBtn", &NFT_Result::WithdrawBtn);
  fields.Add("JionDiscordBtn", &NFT_Result::JionDiscordBtn);
  fields.Add("DiscordBtn", &NFT_Result::DiscordBtn);
  fields.Add("DiscordBtn2", &NFT_Result::DiscordBtn2);
}

namespace {

void OpenDiscord() { engine::Device::OpenURL(NFTConfig::Instance().discord); }

}  // namespace

void NFT_Result::WireButtons() {
  OnChange(Change::Money, [this](const std::string&) { RefreshTopRewardText(false); });
  Wire(SkipBtn, [this] { Close(); });
  Wire(ReplenishStaminaBtn, [] { NFTScreenBase::Open<NFT_BuyStamina>(); });
  Wire(RestoreHealthBtn, [] { NFTScreenBase::Open<NFT_Renew>(); });
  Wire(WithdrawBtn, [] { NFTScreenBase::Open<NFT_Blance>(); });
  Wire(JionDiscordBtn, OpenDiscord);
  Wire(DiscordBtn, OpenDiscord);
  Wire(DiscordBtn2, OpenDiscord);
}

// The index is a Panel value, so ResultTypes must be filled in the order of that enum. An index
// past the end or an empty slot shows nothing.
void NFT_Result::ShowPanel(int index) {
  if (index < 0 || static_cast<size_t>(index) >= ResultTypes.size()) return;
  if (engine::GameObject* p = ResultTypes[static_cast<size_t>(index)].get()) p->SetActive(true);
}

void NFT_Result::ShowSkip() {
  // Both the timer and the earnings reply call this, in either order; the second call finds the
  // button active and does nothing.
  if (engine::Button* b = SkipBtn.get())
    if (!b->gameObject().activeSelf()) b->gameObject().SetActive(true);
}

std::optional<NFT_Result::Panel> NFT_Result::StaminaPanel(
    const std::optional<API::Shop::ShopProductListResult>& products) {
  // A failed product reply is treated as a cool-down, so the player is not offered a potion that
  // could not be looked up.
  if (!products || !products->success) return StaminaCoolDown;
  if (products->data)
    for (const auto& p : *products->data) {
      if (p.productName != kStaminaPotion) continue;
      // Both parts are needed for a cool-down: a duration of 5 with an empty unit, or a unit with
      // a duration of 0, gives StaminaBuy.
      bool coolDown = !p.coolDownTime.unit.empty() && p.coolDownTime.duration >= 1;
      return coolDown ? StaminaCoolDown : StaminaBuy;
    }
  return std::nullopt;
}

void NFT_Result::Refresh() {
  // The player cannot skip until the earnings reply arrives or kSkipSeconds have passed, whichever
  // comes first.
  if (engine::Button* b = SkipBtn.get()) b->gameObject().SetActive(false);
  if (engine::GameObject* p = RewardPanel.get()) p->SetActive(true);
  _earned.reset();
  engine::Ref<NFT_Result> self(this);
  MonoTimer::Start(
      kSkipSeconds, nullptr,
      [self] {
        if (NFT_Result* me = self.get()) me->ShowSkip();
      },
      &gameObject());
  RefreshTopRewardText(true);

  API::NFTS::Instance().NFTS_MyHippos(
      [self](std::optional<API::NFTS::NFTSMyHipposResult> hippos) {
        NFT_Result* me = self.get();
        if (!me || !hippos || !hippos->success) return;
        // Cleared before the loop so that a value from an earlier refresh does not survive; one
        // hippo of type 1 is enough to set it.
        me->_active = false;
        if (hippos->data)
          for (const auto& h : *hippos->data)
            if (h.type == 1) me->_active = true;
        API::Game::Instance().Game_EarnedCalculation(
            [self](std::optional<API::Game::GameEarnedCalculationResult> r) {
              NFT_Result* me = self.get();
              if (!me || !r) return;
              // Comes before the outcome is looked at, so a refusal also lets the player go on.
              // Without a reply at all, the timer is the only way to this button.
              me->ShowSkip();
              if (!r->success) engine::Log::Info("NFT level earnings refused: " + r->code + " " + r->msg);
              if (r->success) {
                me->OnEarned(r->data.value_or(0));
              } else if (r->code == "SD071") {
                me->ShowPanel(me->_active ? HealthActive : HealthInactive);
              } else if (r->code == "SD072") {
                API::Shop::Instance().Shop_productList(
                    [self](std::optional<API::Shop::ShopProductListResult> products) {
                      NFT_Result* me = self.get();
                      if (!me) return;
                      // A product list without the stamina potion gives no panel, and none is
                      // shown.
                      if (auto panel = StaminaPanel(products)) me->ShowPanel(*panel);
                    },
                    me);
              } else {
                me->OnRefused(r->msg);
              }
            },
            me);
      },
      this);
}

namespace {
// The part of an amount counted so far, in whole units: only the time is a fraction, the money
// stays an integer, and the count never passes the amount.
int64_t CountedPart(int64_t amount, float left) {
  // Time left runs from 1 down to 0, and the clamp keeps a value outside that range from showing
  // less than nothing or more than the amount.
  const int64_t permille = std::clamp<int64_t>(static_cast<int64_t>((1.0f - left) * 1000.0f), 0, 1000);
  // Splitting off the thousands avoids multiplying the whole amount by up to 1000, which could
  // overflow. With 2500 and a quarter of the time left, permille is 750: 2 * 750 + 500 * 750 /
  // 1000 = 1875.
  return amount / 1000 * permille + amount % 1000 * permille / 1000;
}
}  // namespace

void NFT_Result::OnEarned(int64_t amount) {
  // The full amount is kept at once, so earned() does not follow the count on the screen.
  _earned = amount;
  parts::SetText(RewardText, "0");
  engine::Ref<NFT_Result> self(this);
  MonoTimer::Start(
      kCountSeconds,
      [self, amount](float left) {
        if (NFT_Result* me = self.get())
          parts::SetText(me->RewardText, std::to_string(CountedPart(amount, left)));
      },
      [self, amount] {
        // Writes the exact amount at the end, whatever the last step of the count showed.
        if (NFT_Result* me = self.get()) parts::SetText(me->RewardText, std::to_string(amount));
      },
      &gameObject());
  ShowPanel(_active ? EarnedActive : EarnedInactive);
  Changes::Tell(Change::Money);  // the top line among the others
}

void NFT_Result::OnRefused(const std::string& msg) {
  // The amount panel is hidden because nothing was paid; Refresh turns it on again.
  if (engine::GameObject* p = RewardPanel.get()) p->SetActive(false);
  parts::SetText(RefusedText, msg.empty() ? "The service did not pay this level." : msg);
  ShowPanel(Refused);
}

void NFT_Result::RefreshTopRewardText(bool clear) {
  // Only the first load resets the line. After a money change the old balance stays until the new
  // one arrives.
  if (clear) parts::SetText(TopRewardText, "0=$0");
  engine::Ref<NFT_Result> self(this);
  API::Withdraw::Instance().Withdraw_AssetsBalance([self](std::optional<API::Withdraw::WithdrawAssetsBalanceResult> r) {
    NFT_Result* me = self.get();
    if (!me || !r || !r->success || !r->data) return;
    for (const auto& entry : *r->data) {
      if (entry.assetsType != "VXT") continue;
      if (auto line = Format::VxtWithDollars(entry.balance))
        parts::SetText(me->TopRewardText, *line);
      else
        engine::Log::Error("VXT balance is not a number: " + entry.balance);
      // Stops at the first "VXT" entry, even if its balance could not be read.
      return;
    }
  });
}

void NFT_Result::Close() {
  // The callback is moved out first because the base Close destroys the screen, and its members
  // must not be used after that. Emptying the member also keeps a second Close from running it
  // again.
  std::function<void()> done = std::move(OnComplete);
  OnComplete = nullptr;
  NFTScreenBase::Close();
  if (done) done();
}

}  // namespace NFT
