#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The lottery screen.
class LotteryUI : public engine::Component {
  ENGINE_COMPONENT(LotteryUI)
 public:
  void OnShow(engine::Vector3 screenPoint, std::function<void(int)> callback);
};
