#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The flying gold icon of the GetGold event: flies from a start point to the HUD's diamond
// icon and goes back to the pool.
class FlyGoldItem : public engine::Component {
  ENGINE_COMPONENT(FlyGoldItem)
 public:
  float time = 1;
  void StartFly(engine::Vector3 startPos, engine::Vector2 endPos);
};
