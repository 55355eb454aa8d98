#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

// A label that hovers over a character in the UI layer.
class HeadUI : public engine::Component {
  ENGINE_COMPONENT(HeadUI)
 public:
  engine::Vector3 m_offest{0, 2.1f, 0};
  engine::Ref<engine::Text> m_txt, m_buffTxt, m_TipsText;
  engine::Ref<engine::Image> m_img;  // the fill that shows the value

  void Awake() override;
  void Update() override;
  void SetFlowTarget(engine::Transform* target);
  void SetNum(int v);
  void FlyNum(int value);
  void SetOffestZ(float z) { m_offest.z = z > 0 ? z : 0; }
  void Show();
  void Hide();
  void Close() {}

 private:
  bool TargetPoint(engine::Vector3& out) const;
  engine::Ref<engine::Transform> m_target;
  engine::Vector3 m_pos;
  engine::TweenHandle m_tweener;
};

// A number plate that lives in the world above a target.
class HeadNumUI : public engine::Component {
  ENGINE_COMPONENT(HeadNumUI)
 public:
  engine::Ref<engine::Text> m_txt;

  void FlowTarget(engine::Transform* target, engine::Vector3 offset);
  void SetNum(int v);
  void Show();
  void Hide();
  void Close() {}

 private:
  engine::Ref<engine::Transform> m_target;
};
