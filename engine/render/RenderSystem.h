#pragma once
#include "engine/core/System.h"

namespace engine {

struct DrawList;

// Fills the frame's draw list from the scene: the main camera's view, fog, sky, light and one
// draw per enabled renderer of an active object inside the view, with triangle counts.
class RenderSystem : public System {
 public:
  RenderSystem();
  SystemOrder order() const override { return SystemOrder::Render; }
  void Render() override;
  // Renderers left out this frame because they lay outside the view.
  int culled() const { return m_culled; }

 private:
  int m_culled = 0;
};

}  // namespace engine
