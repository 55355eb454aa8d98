#pragma once
// Small steps the hub, account, balance and sign-in screens share: texts,
// showing and hiding, rows copied from their templates, and the avatar picture
// chain.
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {
class Button;
class Component;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace NFT::parts {

void SetText(const engine::Ref<engine::Text>& t, std::string_view s);
std::string TextOf(const engine::Ref<engine::Text>& t);
void SetShown(engine::GameObject* go, bool shown);
void SetShown(const engine::Ref<engine::Button>& b, bool shown);
void SetShown(const engine::Ref<engine::Image>& i, bool shown);
void SetShown(const engine::Ref<engine::Text>& t, bool shown);
// Destroys every child of `root` at the end of the frame (hidden at once).
void ClearChildren(engine::Transform* root);
// A fresh row from the template `path` ("UI/NFT_AssetItem") under `root`,
// activated; none without a template.
engine::GameObject* Spawn(const std::string& path, engine::Transform* root);
// The template path a row, tile or button under a list was made from: the
// object's name names it ("UI/" + the name).
std::string TemplateOf(const engine::GameObject& templ);
// What a refused request tells the player: the service's message, or that no answer came.
std::string FailureText(const std::string& msg);
// The stored wallet's address, "" without a record.
std::string WalletAddress();
// The first 7 characters, "..." and the last 7; an address of 14 characters or
// fewer as it is.
std::string ShortAddress(const std::string& address);
// Asks the picture base and the profile, then downloads the avatar on `host`
// into `icon`, which is shown once a picture arrived. `requestHost` carries the
// configuration request.
void LoadAvatar(engine::Component& host, engine::Ref<engine::Image> icon, engine::Component* requestHost);

}  // namespace NFT::parts
