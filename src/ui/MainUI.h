#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class SucceedUI;
class FailUI;
class LotteryUI;

// The in-game HUD; also holds the references to the other game screens.
class MainUI : public engine::Component {
  ENGINE_COMPONENT(MainUI)
 public:
  engine::Ref<SucceedUI> succeedUI;
  engine::Ref<FailUI> failUI;
  engine::Ref<LotteryUI> lotteryUI;

  void Init(int maxLevel);
  void SetDiamond(int value);
  void SetEnergy(bool isAdd, int value, int max);
  void ShowProgress();
  void HideProgress();
  void SetBuff(bool add);
  engine::GameObject* Energy() const { return m_Energy.get(); }
  engine::Vector3 DiamondPos() const { return m_DiamondPos; }

 private:
  engine::Ref<engine::GameObject> m_Energy;
  engine::Vector3 m_DiamondPos;
};
