#pragma once
#include <deque>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "src/core/MonoSingleton.h"

// Reuses scene objects by the resource path they were made from.
class Pool : public MonoSingleton<Pool> {
  ENGINE_COMPONENT(Pool)
 public:
  // An idle object made from `resName`, or a new instance; always returned active.
  engine::GameObject* Get(const std::string& resName, engine::Resources::Who who = engine::Resources::Who::current());
  // Back to its path's queue, under the pool's object, inactive.
  void Recycle(engine::GameObject* go);
  int IdleCount(const std::string& resName) const;
  // An object taken out of play: back to its queue if the pool made it, else deactivated.
  static void RecycleOrHide(engine::GameObject& go);

 private:
  std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> m_dic;
  std::unordered_map<int64_t, std::string> m_dic_go_resName;  // by instance id
};
