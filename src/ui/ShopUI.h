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
class HorizontalLayoutGroup;
class Image;
class ScrollRect;
class Sprite;
class Text;
}  // namespace engine

// A pedestal of the skin row.
class SourcePillar : public engine::Component {
  ENGINE_COMPONENT(SourcePillar)
 public:
  engine::Ref<engine::GameObject> SelectGo;
  engine::Ref<engine::Text> Txt;
  engine::Ref<engine::Image> Icon;
  engine::Ref<engine::GameObject> Pillar;
  engine::Ref<engine::Button> Btn;
  engine::Ref<engine::GameObject> PillarSelect;
  std::function<void(SourcePillar*)> m_selectCall;

  void Awake() override;
  void Select(bool bo);
  void UpdateView() {}
};

// The skin shop. A shell until the skin flow is settled: it opens from the HUD's skin button,
// shows the money, greys the priced unlock button when the money is short, and closes.
class ShopUI : public engine::Component {
  ENGINE_COMPONENT(ShopUI)
 public:
  static constexpr int AddMoney = 500;

  engine::Ref<engine::Button> CloseBtn, Btn1, Btn2;
  engine::Ref<SourcePillar> sourcePillar;
  engine::Ref<engine::HorizontalLayoutGroup> HorizontalGroup;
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
  void UpdateCostTxt() {}
  void SelectItemCall(SourcePillar* pillar);
  void UpdateBtn1();
  std::shared_ptr<const engine::Sprite> GetSprite(std::string_view name) const;

  SourcePillar* selected() const { return m_curSelectPillar.get(); }
  int costMoney() const { return m_costMoney; }

 private:
  void Gray(bool bo);
  engine::Ref<engine::Component> m_PostEffectGray;
  std::vector<engine::Ref<SourcePillar>> m_sourcePillarLst;
  engine::Ref<SourcePillar> m_curSelectPillar;
  int m_costMoney = 5;
  bool m_hooked = false;
};
