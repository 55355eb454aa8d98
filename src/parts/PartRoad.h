#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "src/parts/PartBase.h"

namespace engine {
class MeshRenderer;
class Texture;
}  // namespace engine

// The road every level has. Its set-up hands the hidden path (the "Point" children of its
// "Ghost_road" children) to the level manager as waypoints and moves the end stretch to its
// "endPoint".
class PartRoad : public PartBase {
  ENGINE_COMPONENT(PartRoad)
 public:
  std::shared_ptr<const engine::Texture> m_Texture;

  void Init() override;
  void SetTextrue(const std::string& resName);

  // The waypoints of a road: every "Point" child of every "Ghost_road" child, heights dropped,
  // sorted by z. The point objects are deactivated.
  static std::vector<engine::Vector3> CollectWaypoints(engine::Transform& road);

  engine::MeshRenderer* meshRenderer() const { return m_meshRenderer.get(); }

 private:
  engine::Ref<engine::MeshRenderer> m_meshRenderer;
};
