#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "src/characters/TagName.h"

namespace engine {
class MeshCollider;
class Rigidbody;
}  // namespace engine
class PartBase;

// The sensor on a part's child collider: lets through the tag it checks and calls its part's
// TriggerFloor (floor sensors) or TriggerEnter, at most once when CheckOnce.
class ColliderCheck : public engine::Component {
  ENGINE_COMPONENT(ColliderCheck)
 public:
  enum class CheckTagEnum : int { Player = 0, Monster = 1, Player_Monster = 2 };
  enum class TirggerType : int { None = 0, Onoff = 1 };

  engine::Ref<PartBase> Own;
  bool CheckOnce = false;
  CheckTagEnum CheckTag = CheckTagEnum::Player;
  bool TriggerFloor = false;
  bool TriggerShow = true;

  // Whether a collider with this tag passes the filter.
  bool Passes(const engine::Component& other) const;
  bool fired() const { return m_isEnter; }

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  bool m_isEnter = false;
  bool m_bo = false;
};

// A loose physics piece: frozen until pushed, then a light body that flies off; tagged "Car"
// once loose so the player knocks it again.
class HitCheck : public engine::Component {
  ENGINE_COMPONENT(HitCheck)
 public:
  engine::Rigidbody* rig() const { return m_rig.get(); }
  engine::MeshCollider* meshCollider() const { return m_meshCollider.get(); }
  engine::Vector3 force() const { return m_force; }

  void Init();
  void AddForceAtPosition(engine::Vector3 force, engine::Vector3 pos);
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Ref<engine::Rigidbody> m_rig;
  engine::Ref<engine::MeshCollider> m_meshCollider;
  engine::Vector3 m_force;
};

// A breakable group: its children burst apart once the thrown rag doll hits it.
class Breach : public engine::Component {
  ENGINE_COMPONENT(Breach)
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void AddEffect();
  bool burst() const { return m_bo; }

 private:
  bool m_bo = false;
  std::vector<engine::Ref<engine::Rigidbody>> m_allRig;
};

// A bridge of 20 planks named "1" … "20" that builds itself one plank at a time.
class Bridge : public engine::Component {
  ENGINE_COMPONENT(Bridge)
 public:
  static constexpr int kPlanks = 20;

  void Awake() override;
  void Show();
  void Update() override;

  int count() const { return m_count; }
  const std::vector<engine::Ref<engine::GameObject>>& planks() const { return lst; }

 private:
  std::vector<engine::Ref<engine::GameObject>> lst;
  float m_time = 0;
  int m_count = 0;
  float m_gap = 0.02f;
};
