#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class LayoutGroup;
class ScrollRect;
class Sprite;
class Text;
}  // namespace engine

// A card of the skin shop: the skin's picture, its name, and on its stand the price, "OWNED"
// or "IN USE". `skin` is the row of Cfg/SkinTable it shows.
class SourcePillar : public engine::Component {
  ENGINE_COMPONENT(SourcePillar)
 public:
  engine::Ref<engine::GameObject> SelectGo;
  engine::Ref<engine::Text> Txt;
  engine::Ref<engine::Image> Icon;
  engine::Ref<engine::GameObject> Pillar;
  engine::Ref<engine::Button> Btn;
  engine::Ref<engine::GameObject> PillarSelect;
  int skin = 0;
  std::function<void(SourcePillar*)> m_selectCall;

  void Awake() override;
  void Select(bool bo);
  // The stand's text for the skin's state now.
  void UpdateView();
};

// The skin shop. Every card is on screen at once; tapping one selects it, and wears it when it
// is owned. A locked one shows its price on UNLOCK (greyed and disabled when the diamonds are
// short, with how many are missing) and the video offer, which unlocks it for a rewarded video.
class ShopUI : public engine::Component {
  ENGINE_COMPONENT(ShopUI)
 public:
  static constexpr int AddMoney = 500;

  engine::Ref<engine::Button> CloseBtn, Btn1, Btn2;
  engine::Ref<SourcePillar> sourcePillar;
  engine::Ref<engine::LayoutGroup> HorizontalGroup;  // the cards' group (a grid)
  engine::Ref<engine::ScrollRect> ScrollRect;
  engine::Ref<engine::Text> MoneyTxt, CostTxt;
  engine::Ref<engine::GameObject> CostMaxGO, VideoGO;
  engine::Ref<engine::Text> ConvertText1, ConvertText2;
  engine::Ref<engine::Image> ConvertIcon;
  std::vector<std::string> ImgArr;  // sprite resource paths

  void Awake() override;
  void Start() override {}
  void Update() override {}
  void Show();
  void Hide();
  void Close() {}
  void UpdateMoneyTxt();
  void UpdateCostTxt();
  void SelectItemCall(SourcePillar* pillar);
  void UpdateBtn1();
  std::shared_ptr<const engine::Sprite> GetSprite(std::string_view name) const;

  SourcePillar* selected() const { return m_curSelectPillar.get(); }
  int costMoney() const { return m_costMoney; }
  const std::vector<engine::Ref<SourcePillar>>& pillars() const { return m_sourcePillarLst; }

 private:
  void Gray(bool bo);
  void OnPillar(SourcePillar* pillar);
  void OnUnlock();
  void OnVideo();
  // After a skin is worn or unlocked: the HUD's money, the monster, the cards and buttons.
  void Changed();
  void Refresh();
  int SelectedSkin() const;
  engine::Ref<engine::Component> m_PostEffectGray;
  std::vector<engine::Ref<SourcePillar>> m_sourcePillarLst;
  engine::Ref<SourcePillar> m_curSelectPillar;
  int m_costMoney = 5;
  bool m_hooked = false;
  bool m_videoPending = false;  // one video at a time; taps meanwhile are ignored
};
