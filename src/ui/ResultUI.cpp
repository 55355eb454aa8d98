/*
 * Registers the win and fail screens, whose Show methods activate their object and log an error
 * saying the screen is not available yet.
 */
#include "src/ui/ResultUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_COMPONENT(SucceedUI, engine::Component) {}
ENGINE_REGISTER_COMPONENT(FailUI, engine::Component) {}

void SucceedUI::Show(int, int) {
  gameObject().SetActive(true);
  engine::Log::Error("SucceedUI: the win screen is not available yet");
}

void FailUI::Show() {
  gameObject().SetActive(true);
  engine::Log::Error("FailUI: the fail screen is not available yet");
}
