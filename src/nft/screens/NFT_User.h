#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace NFT {

// The player's account: name, avatar, e-mail and log-out.
class NFT_User : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_User)
 public:
  engine::Ref<engine::Text> UserNameText, EmailText;
  engine::Ref<engine::Image> HeadIcon;
  engine::Ref<engine::Button> EmailBtn, ChangeNameBtn, LogoutBtn, HeadIconBtn, CloseBtn;
  engine::Ref<engine::Button> UserNameBtn;  // in the template only

  void Update() override;
  void OnEmailBtn();
  void OnChangeNameBtn();
  // Asks first (NFT_ForgetWallet); LogOut clears the wallet and runs the start-up again.
  void OnLogoutBtn();
  static void LogOut();

 private:
  static void MoveAsideScreens();

 protected:
  void WireButtons() override;
  void Refresh() override;
};

}  // namespace NFT
