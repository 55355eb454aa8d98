/*
 * Reacts to trigger hits and pushes: sensors pass a matching collider to their part, loose pieces
 * are knocked away, groups burst, and a bridge appears plank by plank. The four components do not
 * call one another. HitCheck and Breach share one pattern, in which bodies are prepared as
 * kinematic and released just before an impulse. HitCheck::Init must come before
 * AddForceAtPosition, and Bridge::Show before Update reveals a plank, as both act on state those
 * calls set up.
 */
#include "src/characters/ColliderCheck.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "src/parts/PartBase.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(ColliderCheck, engine::Component) {
  fields.Add("Own", &ColliderCheck::Own);
  fields.Add("CheckOnce", &ColliderCheck::CheckOnce);
  fields.Add("CheckTag", &ColliderCheck::CheckTag);
  fields.Add("TriggerFloor", &ColliderCheck::TriggerFloor);
  fields.Add("TriggerShow", &ColliderCheck::TriggerShow);
}
ENGINE_REGISTER_COMPONENT(HitCheck, engine::Component) {}
ENGINE_REGISTER_COMPONENT(Breach, engine::Component) {}
ENGINE_REGISTER_COMPONENT(Bridge, engine::Component) {}

namespace {
// The burst every loose piece gets: a little sideways, up and forward.
engine::Vector3 Burst() {
  // Pieces weigh 0.01, so an upward impulse of 0.02 to 0.1 gives 2 to 10 units per second.
  float x = engine::Random::Range(-0.1f, 0.1f);
  float y = engine::Random::Range(0.02f, 0.1f);
  float z = engine::Random::Range(0.02f, 0.08f);
  return {x, y, z};
}
}  // namespace

// ---- ColliderCheck -----------------------------------------------------------------------

bool ColliderCheck::Passes(const engine::Component& other) const {
  switch (CheckTag) {
    case CheckTagEnum::Player_Monster: return true;
    case CheckTagEnum::Player: return other.CompareTag(TagName::Player);
    case CheckTagEnum::Monster: return other.CompareTag(TagName::Monster);
  }
  return false;
}

void ColliderCheck::Start() {
  // A floor sensor's marker visuals are for the editing scene only.
  if (TriggerFloor && gameObject().name() == "trigger" && !TriggerShow) {
    for (engine::Transform* c : transform().children()) c->gameObject().SetActive(false);
  }
}

void ColliderCheck::OnTriggerEnter(engine::Collider& other) {
  PartBase* own = Own.get();
  // Nothing is latched while Own is empty or the collider fails the filter, so CheckOnce is spent
  // only on a hit that reaches the part.
  if (m_isEnter || !own) return;
  m_bo = Passes(other);
  if (!m_bo) return;
  if (CheckOnce) m_isEnter = true;
  if (TriggerFloor)
    own->TriggerFloor(other);
  else
    own->TriggerEnter(other);
}

void ColliderCheck::OnTriggerExit(engine::Collider&) {}

// ---- HitCheck ----------------------------------------------------------------------------

void HitCheck::Init() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) body = gameObject().AddComponent<engine::Rigidbody>();
  body->mass = 0.01f;
  body->useGravity = true;
  body->isKinematic = true;
  body->collisionDetectionMode = engine::CollisionDetectionMode::ContinuousSpeculative;
  m_rig = body;
  if (engine::MeshCollider* mc = GetComponent<engine::MeshCollider>()) {
    mc->convex = true;
    mc->isTrigger = true;
    m_meshCollider = mc;
  }
  gameObject().SetTag(TagName::Untagged);
}

void HitCheck::AddForceAtPosition(engine::Vector3 force, engine::Vector3 pos) {
  gameObject().SetTag(TagName::Car);
  m_force = force;
  if (engine::MeshCollider* mc = m_meshCollider.get()) mc->isTrigger = false;
  engine::Rigidbody* body = m_rig.get();
  if (!body) return;
  // A kinematic body ignores forces, so it is released before the impulse.
  body->isKinematic = false;
  body->AddForceAtPosition(force, pos, engine::ForceMode::Impulse);
}

void HitCheck::OnCollisionEnter(const engine::Collision&) {}

// ---- Breach ------------------------------------------------------------------------------

void Breach::Start() {
  for (engine::Transform* c : transform().children()) {
    engine::GameObject& go = c->gameObject();
    if (engine::MeshCollider* mc = go.GetComponent<engine::MeshCollider>()) mc->convex = true;
    engine::Rigidbody* body = go.GetComponent<engine::Rigidbody>();
    if (!body) body = go.AddComponent<engine::Rigidbody>();
    body->useGravity = true;
    body->isKinematic = true;
    body->mass = 0.01f;
    m_allRig.emplace_back(body);
  }
}

void Breach::OnTriggerEnter(engine::Collider& other) {
  if (m_bo || !other.CompareTag(TagName::Buwawa)) return;
  PartFx::PlaySound("scream");
  m_bo = true;
  AddEffect();
  engine::Vector3 at = transform().position();
  for (const engine::Ref<engine::Rigidbody>& ref : m_allRig) {
    engine::Rigidbody* body = ref.get();
    if (!body) continue;
    body->isKinematic = false;
    // Each piece is pushed at the group's origin rather than at its own centre, so it can spin as
    // well as fly.
    body->AddForceAtPosition(Burst(), at, engine::ForceMode::Impulse);
  }
}

void Breach::AddEffect() {
  PartFx::AddEffect("effect_smoke", PartFx::GameMainTransform(), transform().position() + engine::Vector3(0, 0.2f, 0));
}

// ---- Bridge ------------------------------------------------------------------------------

void Bridge::Awake() {
  lst.clear();
  // A missing number is skipped, so lst may be shorter than kPlanks; Show counts from its real
  // size.
  for (int i = 1; i <= kPlanks; ++i) {
    if (engine::Transform* plank = transform().Find(std::to_string(i))) lst.emplace_back(&plank->gameObject());
  }
  // Update walks the list from its end, so the reversed order shows plank "1" first.
  std::reverse(lst.begin(), lst.end());
}

void Bridge::Show() {
  for (const auto& plank : lst)
    if (engine::GameObject* go = plank.get()) go->SetActive(false);
  // A full gap is preloaded so that the first Update with a positive frame time shows a plank.
  m_time = m_gap;
  m_count = static_cast<int>(lst.size());
  PartFx::PlaySound("bridge");
}

void Bridge::Update() {
  if (m_count <= 0) return;
  m_time += engine::Time::deltaTime;
  if (m_time <= m_gap) return;
  m_count -= 1;
  // The remainder is kept: a 0.016 s frame brings the first total to 0.036 and leaves 0.016. At
  // most one plank appears per Update, so frames longer than the gap slow the build.
  m_time -= m_gap;
  if (engine::GameObject* go = lst[m_count].get()) go->SetActive(true);
}
