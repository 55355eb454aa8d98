#include "src/ui/LotteryUI.h"

#include "engine/core/Log.h"

ENGINE_REGISTER_COMPONENT(LotteryUI, engine::Component) {}

void LotteryUI::OnShow(engine::Vector3, std::function<void(int)>) {
  engine::Log::Error("LotteryUI: the lottery screen is not available yet");
}
