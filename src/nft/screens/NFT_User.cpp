/*
 * Shows the signed-in account and routes its buttons, two of which depend on whether an e-mail is
 * bound. The login data stays in NFTServer and is read afresh at each use, so the screen keeps no
 * copy. Log-out empties both the NFT login and the game user, then removes the NFT screens and
 * restarts the start-up object.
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
#include "src/game/Init.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/NFTTips.h"
#include "src/nft/screens/NFT_BindEmail.h"
#include "src/nft/screens/NFT_Main.h"
#include "src/nft/screens/NFT_EmailTips.h"
#include "src/nft/screens/NFT_Profile.h"
#include "src/nft/screens/ScreenParts.h"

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
bool EmailBound() {
  // Having no login counts as not bound, so the e-mail button then leads to binding.
  const auto &login = NFTServer::Instance()->LoginData();
  return login && !login->email.empty();
}
}  // namespace

void NFT_User::WireButtons() {
  Wire(EmailBtn, [this] { OnEmailBtn(); });
  Wire(ChangeNameBtn, [this] { OnChangeNameBtn(); });
  Wire(LogoutBtn, [this] { OnLogoutBtn(); });
  Wire(HeadIconBtn, [] { Open<NFT_Profile>(); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_User::Refresh() {
  const auto &login = NFTServer::Instance()->LoginData();
  parts::SetText(UserNameText, login ? login->userName : "");
  parts::SetShown(HeadIcon, false);
  parts::LoadAvatar(*this, HeadIcon, nullptr);
}

// The login is read again on each Update, so an e-mail bound on another screen appears here
// without a Refresh. Unbound, the text of tip 1004 stands in blue; bound, the address stands in
// black.
void NFT_User::Update() {
  const auto &login = NFTServer::Instance()->LoginData();
  engine::Text *text = EmailText.get();
  if (!login || !text) return;
  if (login->email.empty()) {
    const NFTTips::Tips *tip = NFTTips::Instance().Find(1004);
    text->color = engine::Color(0, 0, 1, 1);
    text->SetText(tip ? tip->context : "");
  } else {
    text->color = engine::Color(0, 0, 0, 1);
    text->SetText(login->email);
  }
}

void NFT_User::OnEmailBtn() {
  // With an e-mail already bound the tap does nothing.
  if (!EmailBound()) Open<NFT_BindEmail>();
}

void NFT_User::OnChangeNameBtn() {
  if (EmailBound())
    engine::Device::OpenURL(NFTConfig::Instance().linktree);
  else
    Open<NFT_EmailTips>();
}

void NFT_User::MoveAsideScreens() {
  // Every NFT screen of the old login goes, this one included; the hub hides.
  if (NFT_Main *hub = NFT_Main::Instance()) hub->Hide();
  // The loop walks its own copy of the child list, so destroying screens cannot disturb it.
  // Children without an NFTScreenBase stay.
  std::vector<engine::Transform *> screens = UIRoot::Instance()->transform().children();
  for (engine::Transform *t : screens)
    if (t->gameObject().GetComponent<NFTScreenBase>()) engine::Destroy(&t->gameObject());
}

void NFT_User::OnLogoutBtn() {
  // Both logins are emptied before the restart, so the start-up does not run with the old data.
  NFTServer::Instance()->Clear();
  User::Instance()->Clear();
  engine::Log::Info("NFT log-out: the start-up runs again");
  // The start scene's objects are kept across loads, so the start-up is run again on them.
  engine::GameObject *init = engine::World::Current().FindRoot(kStartRoot);
  if (Init *start = init ? init->GetComponent<Init>() : nullptr) {
    // Screens go only once a start-up object is found; otherwise they stay and the error is
    // logged. This screen is among those removed, so only the local `start` is used afterwards.
    MoveAsideScreens();
    start->Restart();
  } else {
    engine::Log::Error("NFT log-out: no start-up object \"" + std::string(kStartRoot) + "\" to run again");
  }
}

}  // namespace NFT
