#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The flying gold icon of the GetGold event.
class FlyGoldItem : public engine::Component {
  ENGINE_COMPONENT(FlyGoldItem)
 public:
  float time = 0.8f;
  void StartFly(engine::Vector3 startPos, engine::Vector2 endPos);
};
