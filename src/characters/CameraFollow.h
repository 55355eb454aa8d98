#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The chase camera rig on the main camera's object.
class CameraFollow : public engine::Component {
  ENGINE_COMPONENT(CameraFollow)
 public:
  void Start() override;
  // Back to the pose the rig had when the scene started.
  void ResetInitPos();

 private:
  engine::Vector3 m_CameraPos;
  engine::Quaternion m_CameraQuaternion;
  bool m_saved = false;
};
