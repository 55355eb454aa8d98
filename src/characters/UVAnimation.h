#pragma once
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

// Scrolls the texture of its renderer's own material copy; offsets wrap into [-1, 1].
class UVAnimation : public engine::Component {
  ENGINE_COMPONENT(UVAnimation)
 public:
  bool pauseTimer = true;  // game time (pauses with the game); false: real time
  engine::Vector2 uvDefaultTiling{1, 1};
  engine::Vector2 uvDefaultOffset{0, 0};
  engine::Vector2 uvOffsetSpeed{0, 0};
  engine::Color matDefaultColor{1, 1, 1, 1};

  void Awake() override;
  void Start() override;
  void Update() override;
  engine::Vector2 offset() const { return m_offset; }

  // One wrap step of an offset component.
  static float Wrap(float v) { return v > 1 ? v - 1 : (v < -1 ? v + 1 : v); }

 private:
  engine::Ref<engine::MeshRenderer> _renderer;
  engine::Vector2 m_offset;
  engine::Vector2 m_tiling{1, 1};
};
