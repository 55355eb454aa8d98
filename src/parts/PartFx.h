#pragma once
// What several parts do on contact: a sound of the sound group, a short buzz, and an effect
// from the pool placed in the world.
#include <string>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace PartFx {

void PlaySound(const std::string& soundName);
// A short vibration (100 ms), gated by the saved switch.
void ShakeShort();
// "Effect/" + name from the pool, active, under `parent`, at the world position `worldPos`, scale 1.
engine::GameObject* AddEffect(const std::string& name, engine::Transform* parent, engine::Vector3 worldPos);
// The same at a local position below `parent`.
engine::GameObject* AddEffectLocal(const std::string& name, engine::Transform* parent, engine::Vector3 localPos);
// The game main object's transform, where free-standing effects go; none without one.
engine::Transform* GameMainTransform();

}  // namespace PartFx
