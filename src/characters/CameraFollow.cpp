#include "src/characters/CameraFollow.h"

#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(CameraFollow, engine::Component) {}

void CameraFollow::Start() {
  if (m_saved) return;
  m_saved = true;
  m_CameraPos = transform().position();
  m_CameraQuaternion = transform().rotation();
}

void CameraFollow::ResetInitPos() {
  if (!m_saved) Start();
  transform().SetPosition(m_CameraPos);
  transform().SetRotation(m_CameraQuaternion);
}
