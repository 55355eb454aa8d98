/*
 * Lends scene objects by resource path and takes them back for reuse. Get pops the path's queue or
 * loads a new instance, and notes the instance id against the path. Recycle finds the queue
 * through that id, so it accepts only objects that came from Get.
 */
#include "src/core/Pool.h"

#include "engine/core/Log.h"
#include "src/core/AssetsHelper.h"

ENGINE_REGISTER_COMPONENT(Pool, engine::Component) {}

engine::GameObject* Pool::Get(const std::string& resName, engine::Resources::Who who) {
  auto& queue = m_dic[resName];
  engine::GameObject* go = nullptr;
  // Objects destroyed while idle are skipped.
  while (!queue.empty() && !go) {
    go = queue.front().get();
    queue.pop_front();
  }
  if (!go) go = AssetsHelper::LoadPrefab(resName, true, who);
  if (!go) return nullptr;
  if (!go->activeSelf()) go->SetActive(true);
  // For a reused object the id is already present and emplace leaves the entry as it was.
  m_dic_go_resName.emplace(go->GetInstanceID(), resName);
  return go;
}

void Pool::Recycle(engine::GameObject* go) {
  if (!go) return;
  auto it = m_dic_go_resName.find(go->GetInstanceID());
  if (it == m_dic_go_resName.end()) {
    engine::Log::Error(" 对象池没有这个对象 " + go->name());
    return;
  }
  auto& queue = m_dic[it->second];
  // A second recycle would queue it twice, and two later Gets would hand out the same object.
  for (const auto& idle : queue) {
    if (idle.get() == go) {
      engine::Log::Error("pool: " + go->name() + " is already idle; the second recycle is refused");
      return;
    }
  }
  queue.emplace_back(go);
  go->transform().SetParent(&transform(), true);
  if (go->activeSelf()) go->SetActive(false);
}

void Pool::RecycleOrHide(engine::GameObject& go) {
  // HasInstance is asked first because Instance would create a pool just to hide one object.
  Pool* pool = HasInstance() ? Instance() : nullptr;
  if (pool && pool->m_dic_go_resName.contains(go.GetInstanceID()))
    pool->Recycle(&go);
  else
    go.SetActive(false);
}

int Pool::IdleCount(const std::string& resName) const {
  auto it = m_dic.find(resName);
  // Counts objects destroyed while idle too, since only Get drops them.
  return it == m_dic.end() ? 0 : static_cast<int>(it->second.size());
}
