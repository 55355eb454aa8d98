/*
 * Sends an icon from a start point to a target at z 0 with a tween that slows towards the end,
 * then recycles it.
 */
#include "src/characters/FlyGoldItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "src/core/Pool.h"

ENGINE_REGISTER_COMPONENT(FlyGoldItem, engine::Component) { fields.Add("time", &FlyGoldItem::time); }

void FlyGoldItem::StartFly(engine::Vector3 startPos, engine::Vector2 endPos) {
  engine::Transform& t = transform();
  t.SetLocalScale(engine::Vector3::one());
  // Ends an earlier flight first, so that two tweens do not move the same icon.
  engine::Tweens::Kill(&t);
  t.SetPosition(startPos);
  engine::Ref<engine::GameObject> self(&gameObject());
  engine::Tween::Move(t, {endPos.x, endPos.y, 0}, time).SetEase(engine::Ease::OutQuint).OnComplete([self] {
    if (engine::GameObject* go = self.get()) Pool::Instance()->Recycle(go);
  });
}
