/*
 * Prepares the door and sofa pieces at Init by giving each a HitCheck, then pushes one group when
 * something crosses the floor sensor. The tag of the other collider picks the group: Monster moves
 * the doors, Player the sofa.
 */
#include "src/parts/PartPreStart.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "src/characters/ColliderCheck.h"

ENGINE_REGISTER_COMPONENT(PartPreStart, PartBase) {}

namespace {
void MakeLoose(engine::Transform* group, std::vector<engine::Ref<HitCheck>>& out) {
  if (!group) return;
  for (engine::Transform* child : group->children()) {
    HitCheck* hit = child->gameObject().GetComponent<HitCheck>();
    // Added only if absent, so a piece that already has a HitCheck does not get a second one.
    if (!hit) hit = child->gameObject().AddComponent<HitCheck>();
    hit->Init();
    out.emplace_back(hit);
  }
}
}  // namespace

void PartPreStart::Init() {
  PartBase::Init();
  MakeLoose(transform().Find(kDoorPath), m_allDoor);
  MakeLoose(transform().Find(kSofaPath), m_allShafa);
}

void PartPreStart::TriggerFloor(engine::Collider& other) {
  if (other.CompareTag(TagName::Monster)) Push(m_allDoor);
  if (other.CompareTag(TagName::Player)) Push(m_allShafa);
}

void PartPreStart::Push(const std::vector<engine::Ref<HitCheck>>& pieces) {
  engine::Vector3 at = transform().position();
  for (const auto& ref : pieces) {
    HitCheck* hit = ref.get();
    if (!hit) continue;
    // x can go either way, while y and z stay above zero, so the push is upwards and towards +z.
    float x = engine::Random::Range(-0.1f, 0.1f);
    float y = engine::Random::Range(0.02f, 0.1f);
    float z = engine::Random::Range(0.02f, 0.08f);
    hit->AddForceAtPosition({x, y, z}, at);
  }
}

void PartPreStart::HideTV() {
  if (engine::Transform* tv = transform().Find("TV")) tv->gameObject().SetActive(false);
}
