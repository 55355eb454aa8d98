/*
 * Reads the path and the end position out of the road's child objects and passes them to the level
 * manager at Init; SetTextrue separately swaps the texture on a mesh renderer of the road.
 */
#include "src/parts/PartRoad.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "src/core/AssetPathUtil.h"
#include "src/game/GameLevelMgr.h"

ENGINE_REGISTER_COMPONENT(PartRoad, PartBase) {}

std::vector<engine::Vector3> PartRoad::CollectWaypoints(engine::Transform& road) {
  std::vector<engine::Vector3> points;
  for (engine::Transform* ghost : road.children()) {
    // Matches any part of the name, so "Ghost_road_2" counts too.
    if (ghost->gameObject().name().find("Ghost_road") == std::string::npos) continue;
    for (engine::Transform* point : ghost->children()) {
      if (point->gameObject().name().find("Point") == std::string::npos) continue;
      engine::Vector3 p = point->position();
      p.y = 0;
      points.push_back(p);
      point->gameObject().SetActive(false);
    }
  }
  // Points are gathered one ghost road at a time, so z values of 10, 30, 20 have to be put in the
  // order 10, 20, 30. The sort is stable, so points with equal z keep their child order.
  std::stable_sort(points.begin(), points.end(), [](engine::Vector3 a, engine::Vector3 b) { return a.z < b.z; });
  return points;
}

void PartRoad::Init() {
  PartBase::Init();
  GameLevelMgr* mgr = GameLevelMgr::Instance();
  for (engine::Vector3 p : CollectWaypoints(transform())) mgr->AddWps(p);
  if (engine::Transform* end = transform().Find("endPoint")) mgr->SetEndPrefabPos(end->position());
}

void PartRoad::SetTextrue(const std::string& resName) {
  auto tex = engine::Resources::Load<engine::Texture>(AssetPathUtil::GetTextruePath(resName));
  engine::MeshRenderer* r = gameObject().GetComponentInChildren<engine::MeshRenderer>(true);
  m_meshRenderer = r;
  // m_meshRenderer is already set here even if the texture did not load; the old texture then
  // stays.
  if (!r || !tex) return;
  r->sharedMaterial()->SetMainTexture(tex);
}
