#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "src/nft/api/Shop.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace NFT {

// After a won level: what the service paid for it, counted up, the VXT balance with its dollar
// value, one outcome panel (earned, out of stamina, out of health) and the ways on. The game
// goes on only when the player skips.
class NFT_Result : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Result)
 public:
  static constexpr float kSkipSeconds = 10.0f;
  static constexpr float kCountSeconds = 1.0f;
  static constexpr const char* kStaminaPotion = "Potion Of Stamina";
  enum Panel {
    StaminaBuy = 0,
    StaminaCoolDown = 1,
    HealthActive = 2,
    HealthInactive = 3,
    EarnedActive = 4,
    EarnedInactive = 5,
    Refused = 6  // any other refusal: its message in place of the amount
  };

  engine::Ref<engine::Text> RewardText;
  engine::Ref<engine::Text> TopRewardText;
  engine::Ref<engine::GameObject> RewardPanel;
  engine::Ref<engine::Text> RefusedText;
  std::vector<engine::Ref<engine::GameObject>> ResultTypes;
  engine::Ref<engine::Button> SkipBtn, ReplenishStaminaBtn, RestoreHealthBtn, WithdrawBtn;
  engine::Ref<engine::Button> JionDiscordBtn, DiscordBtn, DiscordBtn2;
  std::function<void()> OnComplete;

  // Destroys the screen, then runs OnComplete.
  void Close() override;
  void RefreshTopRewardText(bool clear);

  // The panel for an out-of-stamina reply, from the product list reply: none when the list
  // holds no stamina potion.
  static std::optional<Panel> StaminaPanel(const std::optional<API::Shop::ShopProductListResult>& products);
  // The amount the screen showed for this level, once the earnings arrived.
  const std::optional<int64_t>& earned() const { return _earned; }
  bool active() const { return _active; }

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  void ShowPanel(int index);
  void ShowSkip();
  void OnEarned(int64_t amount);
  void OnRefused(const std::string& msg);

  bool _active = false;
  std::optional<int64_t> _earned;
};

}  // namespace NFT
