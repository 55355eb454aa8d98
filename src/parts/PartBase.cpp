/*
 * Gives level pieces their shared life cycle: Start runs Init once, Init puts the part on its
 * layer, and the contact handlers do nothing until a kind overrides them. Parts reach the player
 * through RunState and must expect none between runs. Layer names are defined during static
 * initialization, ahead of any template.
 */
#include "src/parts/PartBase.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "src/characters/ColliderCheck.h"
#include "src/game/RunState.h"

ENGINE_REGISTER_COMPONENT(PartBase, engine::Component) {
  fields.Add("ResName", &PartBase::ResName);
  fields.Add("layerEnum", &PartBase::layerEnum);
}

namespace {
// Templates name these layers, so they exist before any template is read.
const bool kLayersDefined = [] {
  engine::Layers::Define(PartBase::kObstacleLayer, LayerName::Obstacle);
  engine::Layers::Define(PartBase::kPlaneLayer, LayerName::Plane);
  engine::Layers::Define(PartBase::kOtherLayer, LayerName::Other);
  return true;
}();

// An inactive child is skipped with everything below it. If it is activated later, it keeps its
// old layer until SetLayer is called again.
void SetLayerOnActive(engine::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (engine::Transform* c : t.children())
    if (c->gameObject().activeSelf()) SetLayerOnActive(*c, layer);
}
}  // namespace

// Default and Skeleton both end up on layer 0.
int PartBase::LayerOf(LayerEnum layer) {
  (void)kLayersDefined;
  switch (layer) {
    case LayerEnum::Obstacle: return kObstacleLayer;
    case LayerEnum::Plane: return kPlaneLayer;
    case LayerEnum::Default:
    case LayerEnum::Skeleton: break;
  }
  return 0;
}

void PartBase::Start() {
  if (m_inited) return;
  // Set before Init, so a Start reached again from inside Init returns at once.
  m_inited = true;
  Init();
}

// Covers the objects active at this moment, so an override that needs another layer on a child
// must set it after calling this.
void PartBase::Init() { SetLayer(layerEnum); }
void PartBase::TriggerFloor(engine::Collider&) {}
void PartBase::TriggerEnter(engine::Collider&) {}
void PartBase::TriggerExit(engine::Collider&) {}
PartWorth PartBase::Worth() const { return {}; }
void PartBase::Destroy() { engine::Destroy(&gameObject()); }

void PartBase::SetLayer(LayerEnum layer) { SetLayerOnActive(transform(), LayerOf(layer)); }

// The object stays alive and Show can bring it back, unlike Destroy.
void PartBase::Hide() { gameObject().SetActive(false); }
void PartBase::Show() { gameObject().SetActive(true); }

::Player* PartBase::Player() const { return RunState::active() ? RunState::player() : nullptr; }

engine::Vector3 PartBase::localPosition() const { return transform().localPosition(); }
engine::Quaternion PartBase::localRotation() const { return transform().localRotation(); }
engine::Vector3 PartBase::localScale() const { return transform().localScale(); }
