#include "src/ui/ShopUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "src/core/User.h"
#include "src/characters/PostEffectGray.h"

ENGINE_REGISTER_COMPONENT(SourcePillar, engine::Component) {
  fields.Add("SelectGo", &SourcePillar::SelectGo);
  fields.Add("Txt", &SourcePillar::Txt);
  fields.Add("Icon", &SourcePillar::Icon);
  fields.Add("Pillar", &SourcePillar::Pillar);
  fields.Add("Btn", &SourcePillar::Btn);
  fields.Add("PillarSelect", &SourcePillar::PillarSelect);
}

void SourcePillar::Awake() {
  if (engine::GameObject* s = PillarSelect.get()) s->SetActive(false);
  if (engine::Button* b = Btn.get())
    b->onClick.AddListener([this] {
      if (m_selectCall) m_selectCall(this);
    });
}

void SourcePillar::Select(bool bo) {
  if (engine::GameObject* s = SelectGo.get()) s->SetActive(bo);
  if (engine::GameObject* s = PillarSelect.get()) s->SetActive(bo);
}

ENGINE_REGISTER_COMPONENT(ShopUI, engine::Component) {
  fields.Add("CloseBtn", &ShopUI::CloseBtn);
  fields.Add("Btn1", &ShopUI::Btn1);
  fields.Add("Btn2", &ShopUI::Btn2);
  fields.Add("sourcePillar", &ShopUI::sourcePillar);
  fields.Add("HorizontalGroup", &ShopUI::HorizontalGroup);
  fields.Add("ScrollRect", &ShopUI::ScrollRect);
  fields.Add("MoneyTxt", &ShopUI::MoneyTxt);
  fields.Add("CostTxt", &ShopUI::CostTxt);
  fields.Add("CostMaxGO", &ShopUI::CostMaxGO);
  fields.Add("VideoGO", &ShopUI::VideoGO);
  fields.Add("ConvertText1", &ShopUI::ConvertText1);
  fields.Add("ConvertText2", &ShopUI::ConvertText2);
  fields.Add("ConvertIcon", &ShopUI::ConvertIcon);
  fields.Add("ImgArr", &ShopUI::ImgArr);
}

void ShopUI::Awake() {
  if (m_hooked) return;
  m_hooked = true;
  if (engine::Button* b = CloseBtn.get()) b->onClick.AddListener([this] { Hide(); });
}

void ShopUI::Show() {
  if (!m_PostEffectGray)
    if (engine::Button* b = Btn1.get()) m_PostEffectGray = b->gameObject().GetComponent<PostEffectGray>();
  gameObject().SetActive(true);
  UpdateMoneyTxt();
  UpdateBtn1();
}

void ShopUI::Hide() { gameObject().SetActive(false); }

void ShopUI::UpdateMoneyTxt() {
  if (engine::Text* t = MoneyTxt.get()) t->SetText(std::to_string(User::Instance()->Data().money));
}

void ShopUI::SelectItemCall(SourcePillar* pillar) {
  if (SourcePillar* cur = m_curSelectPillar.get()) {
    if (cur == pillar) return;
    cur->Select(false);
  }
  if (pillar) pillar->Select(true);
  m_curSelectPillar = pillar;
}

// Without a greying component on the button the images below it are greyed directly.
void ShopUI::Gray(bool bo) {
  if (auto* g = static_cast<PostEffectGray*>(m_PostEffectGray.get())) {
    g->Gray(bo);
    return;
  }
  engine::Button* b = Btn1.get();
  if (!b) return;
  std::vector<engine::Image*> imgs;
  b->gameObject().GetComponentsInChildren(imgs, true);
  for (engine::Image* img : imgs) img->SetMaterialGrey(bo);
}

void ShopUI::UpdateBtn1() {
  engine::Button* b = Btn1.get();
  if (!b) return;
  bool shortOfMoney = User::Instance()->Data().money < m_costMoney;
  Gray(shortOfMoney);
  b->interactable = !shortOfMoney;
}

std::shared_ptr<const engine::Sprite> ShopUI::GetSprite(std::string_view name) const {
  for (const std::string& path : ImgArr) {
    size_t slash = path.rfind('/');
    std::string_view last =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (last == name) return engine::Sprites::Load(path);
  }
  return nullptr;
}
