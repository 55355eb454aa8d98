/*
 * Fetches engine templates by path, handing back either a new instance or the shared template.
 */
#include "src/core/AssetsHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

engine::GameObject* AssetsHelper::LoadPrefab(const std::string& path, bool isInstan, engine::Resources::Who who) {
  auto t = engine::Resources::LoadTemplate(path, who);
  // With isInstan false the template is still loaded, but the caller gets null.
  if (!t || !isInstan) return nullptr;
  return t->Instantiate(nullptr);
}

std::shared_ptr<const engine::Template> AssetsHelper::LoadPrefabAsset(const std::string& path,
                                                                      engine::Resources::Who who) {
  return engine::Resources::LoadTemplate(path, who);
}
