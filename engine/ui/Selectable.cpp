/*
 * Decides whether a control takes input and which tint its state calls for. IsInteractable works
 * out the answer anew on each call from the control's flag, its active state and the canvas
 * groups; presses and tints both ask it.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Selectable, Component) {
  fields.Add("interactable", &Selectable::interactable)
      .Add("targetGraphic", &Selectable::targetGraphic)
      .Add("normalColor", &Selectable::normalColor)
      .Add("pressedColor", &Selectable::pressedColor)
      .Add("disabledColor", &Selectable::disabledColor);
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

Color Selectable::currentTint() const {
  // Tested first, so a control disabled in mid-press shows the disabled colour.
  if (!IsInteractable()) return disabledColor;
  return m_pressed ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (IsInteractable()) m_pressed = true;
}

// Needs no interactable test: a press must end even if the control was disabled meanwhile.
void Selectable::OnPointerUp(const PointerEventData&) { m_pressed = false; }

}  // namespace engine
