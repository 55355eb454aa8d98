#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// Base of the controls: takes input while interactable (and no canvas group above forbids
// it), tints its target graphic (its own graphic when none is set) by state.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  ENGINE_COMPONENT(Selectable)
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};

  bool IsInteractable() const;
  bool isPressed() const { return m_pressed; }
  Graphic* target() const;
  Color currentTint() const;

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnDisable() override { m_pressed = false; }
  // Once per frame from the UI system before drawing: keep the look in step with the state.
  virtual void RefreshVisual() {}

 protected:
  bool m_pressed = false;
};

}  // namespace engine
