/*
 * Shows the skins as cards and turns taps into selecting, wearing or unlocking them. ShopUI gives
 * each card a callback, so a tap travels from the card's button to OnPillar, while the two buttons
 * below act on whichever card is selected. Ownership, prices and the worn skin come from Skins and
 * the balance from User; the screen keeps just the selection, the shown price and a pending-video
 * flag. A successful change passes through Changed, which informs the rest of the game, and ends
 * in Refresh, which redraws everything from the current data.
 */
#include "src/ui/ShopUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "src/characters/Player.h"
#include "src/characters/PostEffectGray.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/core/TableData.h"
#include "src/core/User.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/GameMain.h"
#include "src/game/Skins.h"
#include "src/services/AdPacing.h"
#include "src/services/AnalyticsHelper.h"

ENGINE_REGISTER_COMPONENT(SourcePillar, engine::Component) {
  fields.Add("SelectGo", &SourcePillar::SelectGo);
  fields.Add("Txt", &SourcePillar::Txt);
  fields.Add("Icon", &SourcePillar::Icon);
  fields.Add("Pillar", &SourcePillar::Pillar);
  fields.Add("Btn", &SourcePillar::Btn);
  fields.Add("PillarSelect", &SourcePillar::PillarSelect);
  fields.Add("skin", &SourcePillar::skin);
}

void SourcePillar::Awake() {
  if (engine::GameObject* s = PillarSelect.get()) s->SetActive(false);
  if (engine::Button* b = Btn.get())
    b->onClick.AddListener([this] {
      // Looked up at the tap, not at hook-up, so the shop may set the callback after this card's
      // Awake.
      if (m_selectCall) m_selectCall(this);
    });
}

void SourcePillar::Select(bool bo) {
  if (engine::GameObject* s = SelectGo.get()) s->SetActive(bo);
  if (engine::GameObject* s = PillarSelect.get()) s->SetActive(bo);
}

void SourcePillar::UpdateView() {
  engine::Text* t = Txt.get();
  const SkinTable* row = Skins::Find(skin);
  // With no matching row the card keeps the text it had.
  if (!t || !row) return;
  // Tested before ownership, since a worn skin that is also owned would otherwise read "OWNED".
  if (Skins::Worn() == skin)
    t->SetText("IN USE");
  else if (Skins::Owned(skin))
    t->SetText("OWNED");
  else
    t->SetText(std::to_string(row->Price) + " \u25C6");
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
  // Guards against doubled listeners and against listing each card twice.
  if (m_hooked) return;
  m_hooked = true;
  if (engine::Button* b = CloseBtn.get()) b->onClick.AddListener([this] { Hide(); });
  if (engine::Button* b = Btn1.get()) b->onClick.AddListener([this] { OnUnlock(); });
  if (engine::Button* b = Btn2.get()) b->onClick.AddListener([this] { OnVideo(); });
  // The cards are the group's; each names its skin.
  if (engine::LayoutGroup* g = HorizontalGroup.get()) {
    std::vector<SourcePillar*> cards;
    g->gameObject().GetComponentsInChildren(cards, true);
    for (SourcePillar* p : cards) {
      // Such a card is reported but still listed and tappable. Refresh finds no row for it, so
      // neither unlock button nor video offer appears.
      if (!Skins::Find(p->skin))
        engine::Log::Error("ShopUI: card " + p->gameObject().name() + " shows skin " + std::to_string(p->skin) +
                           ", which Cfg/SkinTable does not have");
      p->m_selectCall = [this](SourcePillar* tapped) { OnPillar(tapped); };
      m_sourcePillarLst.emplace_back(p);
    }
  }
}

void ShopUI::Show() {
  // Looked up here and tried again at each opening until found; while it is empty, Gray falls back
  // to the images.
  if (!m_PostEffectGray)
    if (engine::Button* b = Btn1.get()) m_PostEffectGray = b->gameObject().GetComponent<PostEffectGray>();
  gameObject().SetActive(true);
  // The skin worn is the one selected as the shop opens.
  for (const auto& ref : m_sourcePillarLst)
    if (SourcePillar* p = ref.get(); p && p->skin == Skins::Worn()) SelectItemCall(p);
  // Comes after the selection because price, buttons and hints all depend on the selected card.
  Refresh();
}

void ShopUI::Hide() { gameObject().SetActive(false); }

void ShopUI::UpdateMoneyTxt() {
  if (engine::Text* t = MoneyTxt.get()) t->SetText(std::to_string(User::Instance()->Data().money));
}

void ShopUI::UpdateCostTxt() {
  if (engine::Text* t = CostTxt.get()) t->SetText(std::to_string(m_costMoney));
}

// Keeps at most one card marked: the old one is cleared before the new one is set. Choosing the
// current card again changes nothing, and null clears the selection.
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
  // The header holds this as a plain Component; the cast holds because Show fills it with a
  // PostEffectGray and nothing else does.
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
  // Money equal to the price is enough: 500 against 500 leaves the button enabled.
  bool shortOfMoney = User::Instance()->Data().money < m_costMoney;
  Gray(shortOfMoney);
  b->interactable = !shortOfMoney;
}

// Finds the first path whose part after the last slash equals the name exactly: "Skins/Lava"
// matches "Lava". A path without a slash is compared whole, and no match gives null.
std::shared_ptr<const engine::Sprite> ShopUI::GetSprite(std::string_view name) const {
  for (const std::string& path : ImgArr) {
    size_t slash = path.rfind('/');
    std::string_view last =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (last == name) return engine::Sprites::Load(path);
  }
  return nullptr;
}

// Gives 0 when no card is selected.
int ShopUI::SelectedSkin() const {
  SourcePillar* p = m_curSelectPillar.get();
  return p ? p->skin : 0;
}

// A design event per unlock and change of skin: "Shop:Unlock:LAVA", "Shop:Video:LAVA", "Shop:Wear:LAVA".
static void LogShopSkin(const char* what, int id) {
  const SkinTable* row = Skins::Find(id);
  if (row && AnalyticsHelper::HasInstance())
    AnalyticsHelper::Instance()->LogDesign(std::string("Shop:") + what + ":" + row->Name);
}

void ShopUI::OnPillar(SourcePillar* pillar) {
  SelectItemCall(pillar);
  // Wear stands last so that it runs just for an owned skin that is not already the saved one. In
  // the other cases the tap selects the card and redraws the screen.
  if (pillar && Skins::Owned(pillar->skin) && pillar->skin != User::Instance()->Data().skin &&
      Skins::Wear(pillar->skin) == Skins::Result::Worn) {
    LogShopSkin("Wear", pillar->skin);
    Changed();
    return;
  }
  Refresh();
}

void ShopUI::OnUnlock() {
  int id = SelectedSkin();
  Skins::Result r = Skins::Unlock(id);
  if (r == Skins::Result::Unlocked || r == Skins::Result::Worn) {
    // A result of Worn still refreshes the game through Changed but logs no unlock.
    if (r == Skins::Result::Unlocked) LogShopSkin("Unlock", id);
    Changed();
    return;
  }
  Refresh();  // too few diamonds: nothing was spent, the screen says how many are missing
}

void ShopUI::OnVideo() {
  // Fixed at the tap, so selecting another card during the video does not change which skin is
  // unlocked.
  int id = SelectedSkin();
  if (m_videoPending || !Skins::Find(id) || Skins::Owned(id)) return;
  m_videoPending = true;
  engine::Ref<ShopUI> self(this);
  VideoADPlayMgr::Instance()->Open([self, id](bool earned) {
    ShopUI* shop = self.get();
    // Cleared before the result is looked at; otherwise an unfinished video would leave the offer
    // blocked.
    if (shop) shop->m_videoPending = false;
    // Does not depend on the shop: an earned skin is unlocked and logged even if the screen has
    // gone, and just the redraw is skipped.
    if (!earned || Skins::Unlock(id, true) != Skins::Result::Unlocked) return;
    LogShopSkin("Video", id);
    if (shop) shop->Changed();
  });
}

// The message goes out after a mere change of skin too, with the balance as it stands. Game and
// level managers may be absent, and then their step is skipped.
void ShopUI::Changed() {
  if (GameMain::HasInstance())
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Money>()->Fill(User::Instance()->Data().money));
  if (GameLevelMgr::HasInstance())
    if (Player* p = GameLevelMgr::Instance()->Own.get()) p->WearSkin();
  Refresh();
}

void ShopUI::Refresh() {
  UpdateMoneyTxt();
  for (const auto& ref : m_sourcePillarLst)
    if (SourcePillar* p = ref.get()) p->UpdateView();
  int id = SelectedSkin();
  const SkinTable* row = Skins::Find(id);
  // False when no card is selected or its skin has no row, which hides both ways to unlock.
  bool locked = row && !Skins::Owned(id);
  int missing = Skins::Missing(id);
  auto show = [](engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
  };
  if (engine::Button* b = Btn1.get()) show(&b->gameObject(), locked);
  show(VideoGO.get(), locked);
  if (engine::GameObject* max = CostMaxGO.get()) {
    show(max, !locked);
    if (auto* t = max->GetComponent<engine::Text>()) t->SetText(row ? row->Name + " IN USE" : std::string());
  }
  // Without a row the last price stays, at first the default 5.
  m_costMoney = row ? row->Price : m_costMoney;
  UpdateCostTxt();
  // Must follow the price update, because it compares the money with m_costMoney.
  UpdateBtn1();
  // A locked skin the diamonds do not reach says how many are missing.
  engine::Text* t1 = ConvertText1.get();
  // Switches the label's parent, so everything grouped with the hint appears and disappears
  // together. A missing amount of 150 on a locked skin reads "YOU NEED" and "150 MORE".
  if (engine::GameObject* convert = t1 ? t1->gameObject().parentObject() : nullptr) show(convert, locked && missing > 0);
  if (t1) t1->SetText("YOU NEED");
  if (engine::Text* t2 = ConvertText2.get()) t2->SetText(std::to_string(missing) + " MORE");
}
