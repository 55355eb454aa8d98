#pragma once
#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace engine {
class GameObject;
}

class AssetsHelper {
 public:
  // A new instance of the template at `path` at the scene root; none when there is no template.
  static engine::GameObject* LoadPrefab(const std::string& path, bool isInstan = true,
                                        engine::Resources::Who who = engine::Resources::Who::current());
  // The template itself.
  static std::shared_ptr<const engine::Template> LoadPrefabAsset(
      const std::string& path, engine::Resources::Who who = engine::Resources::Who::current());
};
