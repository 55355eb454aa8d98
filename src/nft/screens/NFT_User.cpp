/*
 * Shows the account's name, avatar and e-mail, and leads to the screens and the link behind its
 * buttons. Name and e-mail come from the login data held by NFTServer, and whether an e-mail is
 * bound decides what the e-mail and name buttons do. Logging out runs from the question in
 * NFT_ForgetWallet to LogOut, which clears the stored data, restarts the start-up and then removes
 * the NFT screens.
 */
#include "src/nft/screens/NFT_User.h"

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "src/core/UIRoot.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/core/User.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/NFTTips.h"
#include "src/nft/screens/NFT_BindEmail.h"
#include "src/nft/screens/NFT_EmailTips.h"
#include "src/nft/screens/NFT_ForgetWallet.h"
#include "src/nft/screens/NFT_Profile.h"
#include "src/nft/screens/ScreenParts.h"
#include "src/nft/screens/StartUp.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_User, NFTScreenBase) {
  fields.Add("UserNameText", &NFT_User::UserNameText);
  fields.Add("EmailText", &NFT_User::EmailText);
  fields.Add("HeadIcon", &NFT_User::HeadIcon);
  fields.Add("EmailBtn", &NFT_User::EmailBtn);
  fields.Add("ChangeNameBtn", &NFT_User::ChangeNameBtn);
  fields.Add("LogoutBtn", &NFT_User::LogoutBtn);
  fields.Add("HeadIconBtn", &NFT_User::HeadIconBtn);
  fields.Add("CloseBtn", &NFT_User::CloseBtn);
  fields.Add("UserNameBtn", &NFT_User::UserNameBtn);
}

namespace {
// Missing login data counts the same as an empty e-mail: nothing is bound.
bool EmailBound() {
  const auto& login = NFTServer::Instance()->LoginData();
  return login && !login->email.empty();
}
}  // namespace

void NFT_User::WireButtons() {
  OnChange(Change::Avatar, [this](const std::string&) { Show(); });
  Wire(EmailBtn, [this] { OnEmailBtn(); });
  Wire(ChangeNameBtn, [this] { OnChangeNameBtn(); });
  Wire(LogoutBtn, [this] { OnLogoutBtn(); });
  Wire(HeadIconBtn, [] { Open<NFT_Profile>(); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_User::Refresh() {
  const auto& login = NFTServer::Instance()->LoginData();
  parts::SetText(UserNameText, login ? login->userName : "");
  // Hidden before the avatar load begins, so an earlier picture is not on view in the meantime.
  parts::SetShown(HeadIcon, false);
  parts::LoadAvatar(*this, HeadIcon, nullptr);
}

// Read anew each frame, so a newly bound e-mail appears here without a notice. Without login data
// the label keeps the text it has.
void NFT_User::Update() {
  const auto& login = NFTServer::Instance()->LoginData();
  engine::Text* text = EmailText.get();
  if (!login || !text) return;
  if (login->email.empty()) {
    // The tip may not be found, in which case the label is blank.
    const NFTTips::Tips* tip = NFTTips::Instance().Find(1004);
    text->color = engine::Color(0, 0, 1, 1);
    text->SetText(tip ? tip->context : "");
  } else {
    text->color = engine::Color(0, 0, 0, 1);
    text->SetText(login->email);
  }
}

void NFT_User::OnEmailBtn() {
  if (!EmailBound()) Open<NFT_BindEmail>();
}

void NFT_User::OnChangeNameBtn() {
  // With an e-mail bound, the button opens the configured link through the device; without one it
  // opens the e-mail notice instead.
  if (EmailBound())
    engine::Device::OpenURL(NFTConfig::Instance().linktree);
  else
    Open<NFT_EmailTips>();
}

void NFT_User::MoveAsideScreens() {
  // Every NFT screen of the old login goes, this one included; the hub hides.
  Changes::Tell(Change::LoggedOut);
  // A copy of the list, because destroying screens could change the root's children while the loop
  // walks them. Children without an NFTScreenBase are left standing.
  std::vector<engine::Transform*> screens = UIRoot::Instance()->transform().children();
  for (engine::Transform* t : screens)
    if (t->gameObject().GetComponent<NFTScreenBase>()) engine::Destroy(&t->gameObject());
}

void NFT_User::OnLogoutBtn() {
  // The wallet is forgotten only after the question and a second, explicit yes.
  NFT_ForgetWallet::Ask(NFT_ForgetWallet::Purpose::LogOut, [] { LogOut(); });
}

// Both stores are cleared before the restart, so the start-up does not begin with the old login.
// Being static, this needs no living NFT_User when the answer to the question arrives. If Restart
// returns false, the screens stay.
void NFT_User::LogOut() {
  NFTServer::Instance()->Clear();
  User::Instance()->Clear();
  engine::Log::Info("NFT log-out: the start-up runs again");
  // The boot's restart runs the start-up on its kept objects; this one's screens go first.
  if (start_up::Restart()) MoveAsideScreens();
}

}  // namespace NFT
