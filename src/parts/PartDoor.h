#pragma once
#include "src/parts/PartBase.h"

// A gate across the road. Contacts of all doors share one debounce.
class PartDoor : public PartBase {
  ENGINE_COMPONENT(PartDoor)
 public:
  static constexpr float kGap = 0.2f;

  int Value = 1;
  PartDoorType type = PartDoorType::Desk;
  // Game time of the last accepted contact of any door.
  static inline float GapTime = 0;

  void SetData(const PartDoorConfig& config);
  void TriggerEnter(engine::Collider& other) override;
  void AddEffect_1();
  void AddEffect_2();

  int num() const { return m_num; }

 private:
  int m_num = 0;
  int m_numValue = 0;
  float m_time = 0;
  bool m_update = false;
};
