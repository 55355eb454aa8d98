#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

class HitCheck;

// The start room the girl and the player burst out of: its door and sofa pieces are loose
// physics pieces pushed when the girl (doors) or the player (sofa) crosses the floor sensor.
class PartPreStart : public PartBase {
  ENGINE_COMPONENT(PartPreStart)
 public:
  static constexpr const char* kDoorPath = "GR_Kaishifangjian_01/GR_Men_01";
  static constexpr const char* kSofaPath = "GR_shafa_01";

  void Init() override;
  void TriggerFloor(engine::Collider& other) override;
  void HideTV();

  const std::vector<engine::Ref<HitCheck>>& allDoor() const { return m_allDoor; }
  const std::vector<engine::Ref<HitCheck>>& allShafa() const { return m_allShafa; }

 private:
  void Push(const std::vector<engine::Ref<HitCheck>>& pieces);

  std::vector<engine::Ref<HitCheck>> m_allDoor;
  std::vector<engine::Ref<HitCheck>> m_allShafa;
};
