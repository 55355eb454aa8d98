#pragma once
// A part kind that exists only in the tests, made by following the recipe "Adding a level part
// kind" of ARCHITECTURE.md: this class and its record, its template
// (tests/fixtures/newkind/LevelPrefab/beacon.prefab.json) and one table line (NewKindTest.cpp).
#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

struct PartBeaconConfig : PartConfigBase {
  int Strength = 2;
  float Speed = 0;
  template <class M>
  static void MapOwn(M& m) {
    m("Strength", &PartBeaconConfig::Strength)("Speed", &PartBeaconConfig::Speed);
  }
};

// A post whose light gives the runner life and speed when touched.
class PartBeacon : public PartBase {
  ENGINE_COMPONENT(PartBeacon)
 public:
  int Strength = 2;
  float Speed = 0;

  void SetData(const PartBeaconConfig& config);
  void Init() override;
  void TriggerEnter(engine::Collider& other) override;
  PartWorth Worth() const override;

  engine::GameObject* light() const { return m_light.get(); }

 private:
  engine::Ref<engine::GameObject> m_light;
};
