/*
 * Flips the state on a click while interactable, and stores and shows the new value before
 * listeners run, so they see the finished change.
 */
#include "engine/ui/Toggle.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Toggle, Selectable) { fields.Add("isOn", &Toggle::isOn).Add("graphic", &Toggle::graphic); }

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  RefreshVisual();
  onValueChanged.Invoke(isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::RefreshVisual() {
  if (Graphic* g = graphic.get(); g && g->enabled() != isOn) g->SetEnabled(isOn);
}

}  // namespace engine
