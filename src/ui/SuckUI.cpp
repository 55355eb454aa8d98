#include "src/ui/SuckUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_COMPONENT(SuckUI, engine::Component) {}

void SuckUI::Show() {
  gameObject().SetActive(true);
  engine::Log::Error("SuckUI: the gauge is not available yet");
}
void SuckUI::Hide() { gameObject().SetActive(false); }
