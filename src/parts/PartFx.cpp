/*
 * Passes sounds and buzzes on to their services and places pooled effects in the world. Both
 * effect functions get their object through Take, then set position and scale, and return null
 * when the pool gives nothing.
 */
#include "src/parts/PartFx.h"

#include "engine/core/GameObject.h"
#include "src/core/AssetPathUtil.h"
#include "src/core/Pool.h"
#include "src/game/GameMain.h"
#include "src/services/SoundMgr.h"
#include "src/services/Vibrator.h"
#include "src/characters/Extension.h"

namespace PartFx {

void PlaySound(const std::string& soundName) { SoundExtension::PlaySound(SoundMgr::Instance(), soundName); }

void ShakeShort() {
  Extension::Shake(Vibrator::Instance(), Vibration::SHORT);
}

static engine::GameObject* Take(const std::string& name, engine::Transform* parent) {
  engine::GameObject* go = Pool::Instance()->Get(AssetPathUtil::GetEffectPath(name));
  if (!go) return nullptr;
  go->SetActive(true);
  // The parent is set before the callers place the effect, so that their position holds under the
  // new parent.
  go->transform().SetParent(parent);
  return go;
}

engine::GameObject* AddEffect(const std::string& name, engine::Transform* parent, engine::Vector3 worldPos) {
  engine::GameObject* go = Take(name, parent);
  if (!go) return nullptr;
  go->transform().SetPosition(worldPos);
  // A pooled object may still carry the scale of its last use, so it is set each time.
  go->transform().SetLocalScale(engine::Vector3::one());
  return go;
}

engine::GameObject* AddEffectLocal(const std::string& name, engine::Transform* parent, engine::Vector3 localPos) {
  engine::GameObject* go = Take(name, parent);
  if (!go) return nullptr;
  go->transform().SetLocalPosition(localPos);
  go->transform().SetLocalScale(engine::Vector3::one());
  return go;
}

engine::Transform* GameMainTransform() {
  // Asks first whether the game main object exists, so Instance() is only called when there is
  // one.
  if (!GameMain::HasInstance()) return nullptr;
  return &GameMain::Instance()->transform();
}

}  // namespace PartFx
