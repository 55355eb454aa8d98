#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Clicks when the pointer goes up over the button that took the down.
class Button : public Selectable, public IPointerClickHandler {
  ENGINE_COMPONENT(Button)
 public:
  UIEvent<> onClick;
  UIEvent<> onPointerDown;  // the press itself, for controls that act on touch

  // A click from code, through the same checks as a pointer's.
  void Press();
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData&) override { Press(); }
};

}  // namespace engine
