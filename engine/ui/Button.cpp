/*
 * Pointer clicks and code both reach Press; events fire only while the button is interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button, Selectable) {}

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) onPointerDown.Invoke();
}

}  // namespace engine
