/*
 * Gives screens helpers that tolerate absent widgets: each reference is resolved at the time of
 * use, and a missing one makes the call do nothing or return an empty value. Lists are rebuilt by
 * clearing a root and spawning template copies under it. The avatar takes three steps in a row,
 * configuration, profile, then download, each started from the reply before it.
 */
#include "src/nft/screens/ScreenParts.h"

#include "engine/ui/InputField.h"
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Config.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/User.h"
#include "src/nft/api/Utility.h"

namespace NFT::parts {

void SetText(const engine::Ref<engine::Text>& t, std::string_view s) {
  if (engine::Text* text = t.get()) text->SetText(s);
}

std::string TextOf(const engine::Ref<engine::Text>& t) {
  engine::Text* text = t.get();
  return text ? text->text : std::string();
}

// Calls SetActive only on a real change, so screens may call this repeatedly with the same value.
// The overloads below all end here.
void SetShown(engine::GameObject* go, bool shown) {
  if (go && go->activeSelf() != shown) go->SetActive(shown);
}
void SetShown(const engine::Ref<engine::Button>& b, bool shown) {
  if (engine::Button* c = b.get()) SetShown(&c->gameObject(), shown);
}
void SetShown(const engine::Ref<engine::Image>& i, bool shown) {
  if (engine::Image* c = i.get()) SetShown(&c->gameObject(), shown);
}
void SetShown(const engine::Ref<engine::Text>& t, bool shown) {
  if (engine::Text* c = t.get()) SetShown(&c->gameObject(), shown);
}

void ClearChildren(engine::Transform* root) {
  if (!root) return;
  // The loop runs over its own copy of the list, so changes to the root's children meanwhile
  // cannot upset it.
  std::vector<engine::Transform*> items = root->children();
  for (engine::Transform* c : items) {
    // Destruction waits for the end of the frame; without hiding first, old rows would show beside
    // new ones spawned in the same frame.
    c->gameObject().SetActive(false);
    engine::Destroy(&c->gameObject());
  }
}

engine::GameObject* Spawn(const std::string& path, engine::Transform* root) {
  if (!root) return nullptr;
  auto made = engine::Resources::LoadTemplate(path);
  if (!made) return nullptr;
  engine::GameObject* copy = made->Instantiate(root);
  copy->SetActive(true);
  return copy;
}

std::string TemplateOf(const engine::GameObject& templ) { return "UI/" + templ.name(); }

std::string WalletAddress() {
  const auto& record = NFTServer::Instance()->WalletData();
  if (!record || !record->data) return "";
  return record->data->walletAddress;
}

std::string ShortAddress(const std::string& address) {
  if (address.size() <= 14) return address;
  // A 42-character address becomes 7 + 3 + 7 = 17 characters.
  return address.substr(0, 7) + "..." + address.substr(address.size() - 7);
}

void LoadAvatar(engine::Component& host, engine::Ref<engine::Image> icon, engine::Component* requestHost) {
  // The replies come later, when the host may be gone; each one tests this reference before going
  // on.
  engine::Ref<engine::Component> self(&host);
  API::Config::Instance().Config_SysResources(
      [self, icon](std::optional<API::Config::ConfigSysResourcesResult> res) {
        // A failed reply at either step ends the chain quietly and leaves the icon as it was.
        if (!self || !res || !res->success || !res->data) return;
        std::string base = res->data->images.hippo;
        API::User::Instance().User_Profile([self, icon, base](std::optional<API::User::UserProfileResult> p) {
          if (!self || !p || !p->success || !p->data) return;
          Utility::loadProfile(*self.get(), base + "/" + p->data->avatar,
                               [icon](std::shared_ptr<const engine::Sprite> picture) {
                                 engine::Image* image = icon.get();
                                 // The icon is looked up again here, since it can go during the
                                 // download.
                                 if (!image || !picture) return;
                                 image->SetSprite(std::move(picture));
                                 SetShown(&image->gameObject(), true);
                               });
        });
      },
      requestHost);
}

std::string FailureText(const std::string& msg) {
  return msg.empty() ? "The service did not answer. Check the connection and try again." : msg;
}

}  // namespace NFT::parts
