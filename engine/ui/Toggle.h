#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// An on/off switch; `graphic` (the check mark) is drawn only while on.
class Toggle : public Selectable, public IPointerClickHandler {
  ENGINE_COMPONENT(Toggle)
 public:
  bool isOn = true;
  Ref<Graphic> graphic;
  UIEvent<bool> onValueChanged;

  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) {
    isOn = on;
    RefreshVisual();
  }
  void OnPointerClick(const PointerEventData&) override;
  void RefreshVisual() override;
  void OnEnable() override { RefreshVisual(); }
};

}  // namespace engine
