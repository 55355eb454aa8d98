/*
 * Hides the tile on contact and, when Addbridge is called, takes a bridge from the pool, which
 * Destroy gives back.
 */
#include "src/parts/PartTileRoad.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "src/characters/ColliderCheck.h"
#include "src/characters/Player.h"
#include "src/core/AssetPathUtil.h"
#include "src/core/Pool.h"
#include "src/game/RunState.h"

ENGINE_REGISTER_COMPONENT(PartTileRoad, PartBase) {}

void PartTileRoad::TriggerFloor(engine::Collider&) { engine::Log::Info(" 铺路 "); }

void PartTileRoad::TriggerEnter(engine::Collider&) { Hide(); }

void PartTileRoad::Addbridge() {
  engine::GameObject* go = Pool::Instance()->Get(AssetPathUtil::GetLevelPrefabPath("bridge"));
  if (!go) return;
  go->SetActive(true);
  // Parented before it is placed, so the world position set below is not affected by the change of
  // parent.
  if (engine::GameObject* root = RunState::levelRoot()) go->transform().SetParent(&root->transform());
  ::Player* p = Player();
  float x = p ? p->transform().position().x : 0.0f;
  // A tile at z 30 puts the bridge at z 32.1, in line with the player's x, or at 0 with no player.
  go->transform().SetPosition({x, 0, transform().position().z + kBridgeAhead});
  m_bridge = go;
  if (::Bridge* b = go->GetComponent<::Bridge>()) b->Show();
}

void PartTileRoad::Destroy() {
  if (engine::GameObject* go = m_bridge.get()) Pool::Instance()->Recycle(go);
  m_bridge.reset();
  PartBase::Destroy();
}
