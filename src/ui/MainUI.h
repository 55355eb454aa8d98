#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine
class SucceedUI;
class FailUI;
class LotteryUI;
class SettingUI;
class LookVideoUI;
class ShopUI;
class SpriteArray;
namespace NFT {
class NFT_Main;
}

// An upgrade button of the HUD and its parts: the price in diamonds, the video offer that
// replaces it when the diamonds are short, the "MAX" mark and the progress label.
class UpgradeButton : public engine::Component {
  ENGINE_COMPONENT(UpgradeButton)
 public:
  engine::Ref<engine::GameObject> gold, video, max;
  engine::Ref<engine::Text> goldText, progressText;
};

// The in-game HUD: level number, diamond counter, start hint, upgrade buttons before the run;
// energy bar and progress markers during it. It also holds the other game screens.
class MainUI : public engine::Component {
  ENGINE_COMPONENT(MainUI)
 public:
  engine::Ref<SucceedUI> succeedUI;
  engine::Ref<FailUI> failUI;
  engine::Ref<LotteryUI> lotteryUI;
  engine::Ref<SettingUI> settingUI;
  engine::Ref<LookVideoUI> lookVideoUI;
  engine::Ref<NFT::NFT_Main> NFT_Main;  // the NFT hub panel

  // Its own parts, named by the template.
  engine::Ref<engine::GameObject> m_Progress;
  engine::Ref<engine::RectTransform> m_rectPlayerTF, m_rectMonsterTF;
  engine::Ref<engine::Image> m_ProgressImg;
  engine::Ref<engine::GameObject> m_LevelProgress;
  engine::Ref<engine::Text> m_LevelTxt;
  engine::Ref<engine::GameObject> m_Guide_img;
  engine::Ref<engine::Button> m_StartGo;
  engine::Ref<engine::Transform> m_Finger;
  engine::Ref<engine::Text> m_DiamondTxt;
  engine::Ref<engine::Transform> m_DiamondIcon;
  engine::Ref<engine::GameObject> m_Energy;
  engine::Ref<engine::Image> m_EnergyAmount;
  engine::Ref<SpriteArray> m_EnergyIcon;
  engine::Ref<engine::Button> m_SettingBtn;
  engine::Ref<engine::GameObject> m_Buff;
  engine::Ref<engine::Image> m_BuffImg;
  engine::Ref<engine::Button> m_skinBtn;
  engine::Ref<UpgradeButton> m_AddSpeedBtn, m_AddRewardBtn;

  void Awake() override;
  void Start() override;
  void Update() override;

  void Init(int maxLevel);
  void GameStart();
  void SetDiamond(int value);
  void SetEnergy(bool isAdd, int value, int max);
  void ShowProgress();
  void HideProgress();
  void SetBuff(bool add);
  void SaveState();
  void UpdateAddStateBtn();
  void Show() {}
  void Hide() {}
  void Close();

  engine::GameObject* Energy() const { return m_Energy.get(); }
  engine::Vector3 DiamondPos() const { return m_DiamondPos; }
  ShopUI* shopUI() const { return m_ShopUI.get(); }

 private:
  enum class Upgrade { Speed, Reward };

  void ApplyUpgradeRule(UpgradeButton* btn, int n, int money);
  void OnUpgrade(Upgrade which);
  void OnStartGoDown();
  void OnSetting();
  void OnSkin();
  void ShowNFTPanel();

  engine::Ref<ShopUI> m_ShopUI;
  float m_startGameGap = 0;
  int m_maxLevel = 0;
  int m_curLevel = 0;
  engine::Vector3 m_DiamondPos;
  bool m_created = false;
};
