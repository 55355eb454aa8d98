/*
 * Opens the shared dialog and fills it in one static call. The id form only looks up the two texts
 * and hands them to the text form, which opens the screen, fills it and returns it.
 */
#include "src/nft/screens/NFT_QuestionMarkTips.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTTips.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_QuestionMarkTips, NFTScreenBase) {
  fields.Add("TitelText", &NFT_QuestionMarkTips::TitelText);
  fields.Add("ContextText", &NFT_QuestionMarkTips::ContextText);
  fields.Add("FuncBtn", &NFT_QuestionMarkTips::FuncBtn);
  fields.Add("CloseBtn", &NFT_QuestionMarkTips::CloseBtn);
}

void NFT_QuestionMarkTips::WireButtons() {
  Wire(FuncBtn, [] { engine::Device::OpenURL(NFTConfig::Instance().discord); });
  Wire(CloseBtn, [this] { Close(); });
}

// Each widget is optional. The button is switched both ways, so a dialog used before does not keep
// its earlier state.
void NFT_QuestionMarkTips::Fill(const std::string& titel, const std::string& context, bool isBtn) {
  if (engine::Text* t = TitelText.get()) t->SetText(titel);
  if (engine::Text* t = ContextText.get()) t->SetText(context);
  if (engine::Button* b = FuncBtn.get()) b->gameObject().SetActive(isBtn);
}

// Returns null when the screen could not be opened.
NFT_QuestionMarkTips* NFT_QuestionMarkTips::ShowTips(const std::string& titel, const std::string& context, bool isBtn) {
  NFT_QuestionMarkTips* s = Open<NFT_QuestionMarkTips>();
  if (s) s->Fill(titel, context, isBtn);
  return s;
}

NFT_QuestionMarkTips* NFT_QuestionMarkTips::ShowTips(int id, bool isBtn) {
  const NFTTips::Tips* tip = NFTTips::Instance().Find(id);
  return ShowTips(tip ? tip->titel : "", tip ? tip->context : "", isBtn);
}

}  // namespace NFT
