/*
 * Shows and hides a panel through its object's active state.
 */
#include "src/ui/FlyUI.h"

#include "engine/core/GameObject.h"

ENGINE_REGISTER_COMPONENT(FlyUI, engine::Component) {}

void FlyUI::Show() { gameObject().SetActive(true); }
void FlyUI::Hide() { gameObject().SetActive(false); }
