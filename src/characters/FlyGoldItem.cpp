#include "src/characters/FlyGoldItem.h"

#include "engine/core/Log.h"

ENGINE_REGISTER_COMPONENT(FlyGoldItem, engine::Component) { fields.Add("time", &FlyGoldItem::time); }

void FlyGoldItem::StartFly(engine::Vector3, engine::Vector2) {
  engine::Log::Error("FlyGoldItem: the flight is not available yet");
}
