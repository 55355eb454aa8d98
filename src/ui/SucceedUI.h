#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Button;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

// The win screen: shows the reward, flies the diamond icons and offers a video that multiplies
// the reward by the factor under the swinging arrow; the cancel button shows after 2 s.
class SucceedUI : public engine::Component {
  ENGINE_COMPONENT(SucceedUI)
 public:
  engine::Ref<engine::Button> m_LookBtn;
  engine::Ref<engine::Button> m_CancelBtn;
  std::vector<engine::Ref<engine::RectTransform>> m_Diamonds;
  engine::Ref<engine::RectTransform> m_DiamondRes;  // the icon the flying ones copy; hidden
  engine::Ref<engine::Transform> m_DiamondImg;      // where the icons start
  engine::Ref<engine::Text> m_ValueTxt;
  engine::Ref<engine::Transform> m_FlyEndPos;  // where they land, over the HUD's counter
  engine::Ref<engine::RectTransform> m_arrow;
  engine::Ref<engine::Text> m_LookTxt;

  void Start() override;
  void Show(int value, int nipple);
  void Hide();
  void FlyEnd();

  // The multiplier under the arrow at anchored x.
  static int MultipleAt(float arrowX);
  int multiple() const { return m_Multiple; }
  int videoAddMoney() const { return m_videoAddMoney; }
  bool isClose() const { return m_isClose; }
  int landed() const { return m_count; }

 private:
  void OnLook();
  void OnCancel();
  void UpdateArrow();
  static void Continue();

  int m_value = 0;
  int m_videoAddMoney = 0;
  int m_Multiple = 0;
  bool m_resHidden = false;
  std::vector<engine::Sequence> m_Sequence;
  int m_count = 0;
  bool m_isClose = false;
  engine::Sequence m_mySequence;
  engine::Sequence m_arrowSequence;
  bool m_hooked = false;
};
