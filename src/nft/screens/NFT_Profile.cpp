/*
 * Builds the avatar buttons from two replies and sends the player's choice. Refresh asks for the
 * avatar list, then for the resource addresses, and needs both before it spawns a button. A tap
 * goes to Select, which saves the avatar at once and tells the other screens only after the
 * service accepted it.
 */
#include "src/nft/screens/NFT_Profile.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Config.h"
#include "src/nft/api/User.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Profile, NFTScreenBase) {
  fields.Add("ButtonsRoot", &NFT_Profile::ButtonsRoot);
  fields.Add("ButtonTemplate", &NFT_Profile::ButtonTemplate);
  fields.Add("CONFIRMBtn", &NFT_Profile::CONFIRMBtn);
  fields.Add("CloseBtn", &NFT_Profile::CloseBtn);
}

// Both buttons only close the screen; there is nothing left to confirm, because the tap on an
// avatar has already sent it.
void NFT_Profile::WireButtons() {
  Wire(CONFIRMBtn, [this] { Close(); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_Profile::Refresh() {
  // Buttons from an earlier refresh are removed first; otherwise a second refresh would add the
  // same avatars again.
  parts::ClearChildren(ButtonsRoot.get());
  engine::Ref<NFT_Profile> self(this);
  API::User::Instance().User_AvatarList([self](std::optional<API::User::UserAvatarListResult> list) {
    if (!self || !list || !list->success || !list->data) return;
    // The list is copied because the second reply comes after this callback has returned, when its
    // argument no longer exists.
    auto avatars = *list->data;
    API::Config::Instance().Config_SysResources(
        [self, avatars](std::optional<API::Config::ConfigSysResourcesResult> res) {
          NFT_Profile* me = self.get();
          if (!me || !res || !res->success || !res->data || !me->ButtonTemplate) return;
          const std::string base = res->data->images.hippo;
          const std::string path = parts::TemplateOf(me->ButtonTemplate->gameObject());
          for (const auto& entry : avatars) {
            engine::GameObject* copy = parts::Spawn(path, me->ButtonsRoot.get());
            // A template that cannot be spawned once ends the whole loop, not just this entry.
            if (!copy) return;
            engine::Transform* iconAt = copy->transform().Find("Image/Icon");
            engine::Ref<engine::Image> icon(iconAt ? iconAt->gameObject().GetComponent<engine::Image>() : nullptr);
            // The address is the base, a slash and the avatar's name: base "b" and avatar "a.png"
            // give "b/a.png". The Ref to the icon covers a button removed before its picture
            // arrives.
            Utility::loadProfile(*me, base + "/" + entry.avatar, [icon](std::shared_ptr<const engine::Sprite> picture) {
              if (engine::Image* i = icon.get(); i && picture) i->SetSprite(std::move(picture));
            });
            const std::string avatar = entry.avatar;
            if (auto* button = copy->GetComponent<engine::Button>())
              button->onClick.AddListener([self, avatar] {
                if (self) self->Select(avatar);
              });
          }
        });
  });
}

void NFT_Profile::Select(const std::string& avatar) {
  // The callback uses nothing of the screen, so the change is still told when the player closes it
  // before the reply.
  API::User::Instance().User_SetAvatar(avatar, [](std::optional<API::User::UserSetAvatarResult> r) {
    if (!r || !r->success) return;
    engine::Log::Info("设置头像成功");
    Changes::Tell(Change::Avatar);
  });
}

}  // namespace NFT
