#pragma once
#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

// A tile of road placed by the level file: hidden on contact; it can lay a bridge ahead.
class PartTileRoad : public PartBase {
  ENGINE_COMPONENT(PartTileRoad)
 public:
  static constexpr float kBridgeAhead = 2.1f;

  void TriggerFloor(engine::Collider& other) override;
  void TriggerEnter(engine::Collider& other) override;
  void Destroy() override;
  void Addbridge();

  engine::GameObject* bridge() const { return m_bridge.get(); }

 private:
  engine::Ref<engine::GameObject> m_bridge;
};
