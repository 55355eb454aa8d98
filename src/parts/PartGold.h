#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenHandle.h"
#include "src/parts/PartBase.h"

// A collectable coin: shows the variant its Site picks from the level manager's SiteAll and
// bobs for as long as it lives.
class PartGold : public PartBase {
  ENGINE_COMPONENT(PartGold)
 public:
  int Site = 1;
  bool Dead = false;

  void SetData(const PartGoldConfig& config);
  void Init() override;
  void TriggerEnter(engine::Collider& other) override;

  void StartPingPong();
  engine::Vector3 GetPos() const;
  void SetCommon(bool bo);
  void RotateAndScale();
  void ResetRotateAndScale();

  engine::GameObject* target() const { return m_target.get(); }
  engine::GameObject* goldCommon() const { return m_goldCommon.get(); }

 private:
  void PingPong(bool up);
  void PlayCollect(engine::GameObject& child);

  engine::Ref<engine::GameObject> m_target;
  engine::Ref<engine::GameObject> m_goldCommon;
  engine::Quaternion m_oldRotate;
  engine::Vector3 m_oldScale{1, 1, 1};
  float m_Y = 0;
  engine::TweenHandle m_bob;
};
