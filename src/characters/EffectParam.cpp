#include "src/characters/EffectParam.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "src/core/Pool.h"

ENGINE_REGISTER_COMPONENT(EffectParam, engine::Component) {
  fields.Add("AutoDestroy", &EffectParam::AutoDestroy);
  fields.Add("Duration", &EffectParam::Duration);
}

// A pooled effect may be recycled by its holder instead of Remove; it starts its life afresh
// each time it is taken.
void EffectParam::OnEnable() { m_tempTime = 0; }

void EffectParam::Update() {
  if (!AutoDestroy) return;
  m_tempTime += engine::Time::deltaTime;
  if (m_tempTime >= Duration) Remove();
}

void EffectParam::Remove() {
  m_tempTime = 0;
  gameObject().SetActive(false);
  Pool::Instance()->Recycle(&gameObject());
}
