#pragma once
#include <optional>
#include <string>
#include <vector>

#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace NFT {

// The NFT panel of the main menu: the dollar value of the VXT balance, the gold
// count, the avatar and the buttons to the other NFT screens. Shown and hidden
// by the menu, never closed.
class NFT_Main : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Main)
 public:
  engine::Ref<engine::Text> BlanceText;
  engine::Ref<engine::Button> HeadBtn;
  engine::Ref<engine::Image> HeadIcon;
  engine::Ref<engine::Text> GoldText;
  engine::Ref<engine::Button> CoinBtn, CommunityBtn, GuideFlowBtn, EnergyBtn, SignInBtn;
  engine::Ref<engine::Button> RetryBtn;                // the way back to a login the start-up could not make
  std::vector<engine::Ref<engine::GameObject>> Parts;  // what the hub shows when logged in

  // The hub made last, or none.
  static NFT_Main* Instance() { return _instance.get(); }

  void Awake() override;
  void Update() override;
  void Show() override;
  // Without a login but with a kept wallet: only the button that tries the login again; a
  // login made shows the whole hub.
  void ShowOffline();
  void OnRetryBtn();
  // Shows the stamina button only when the hippo in use is of a type other than
  // 0.
  void RefreshEnergyBtn();

  // The dollar text of a balance list's first "VXT" entry ("0.000"), none
  // without one.
  static std::optional<std::string> VxtDollars(const std::vector<API::Withdraw::WithdrawAssetsBalanceData>& entries);

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  void RefreshBalance();
  static inline engine::Ref<NFT_Main> _instance;
  bool _retrying = false;
};

}  // namespace NFT
