/*
 * Builds one button per entry of the configured guide list by copying a template under
 * ButtonsRoot. Each copy gets its icon, its name and a listener that opens the entry's link.
 * Without a template the screen keeps just its close button.
 */
#include "src/nft/screens/NFT_GuideFlow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTTips.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_GuideFlow, NFTScreenBase) {
  fields.Add("ButtonsRoot", &NFT_GuideFlow::ButtonsRoot);
  fields.Add("ButtonTemplate", &NFT_GuideFlow::ButtonTemplate);
  fields.Add("CloseBtn", &NFT_GuideFlow::CloseBtn);
}

void NFT_GuideFlow::WireButtons() {
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_GuideFlow::Refresh() {
  if (!ButtonTemplate) return;
  // Buttons of an earlier Show stay.
  const std::string path = parts::TemplateOf(ButtonTemplate->gameObject());
  for (const auto& entry : GuideFlowConfig::Instance().GameList) {
    engine::GameObject* copy = parts::Spawn(path, ButtonsRoot.get());
    // One failed copy ends the whole loop, since later entries would use the same template path.
    if (!copy) return;
    if (auto* image = copy->GetComponent<engine::Image>()) image->SetSprite("GUIDEFLOWConfig/" + entry.icon);
    if (engine::Transform* name = copy->transform().Find("NameBack/Name"))
      if (auto* text = name->gameObject().GetComponent<engine::Text>()) text->SetText(entry.name);
    // The listener outlives the loop, so it keeps its own copy of the address; ServiceLink is
    // applied at the tap.
    const std::string link = entry.url;
    if (auto* button = copy->GetComponent<engine::Button>())
      button->onClick.AddListener([link] { engine::Device::OpenURL(NFTConfig::ServiceLink(link)); });
  }
}

}  // namespace NFT
