#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

// The chase camera rig on the main camera's object. With a target it sits `distance` behind
// and `height` above it along the road's heading; without one it is a plain object that the
// intro, the end sequence and the girl's escape fly with tweens.
class CameraFollow : public engine::Component {
  ENGINE_COMPONENT(CameraFollow)
 public:
  engine::Ref<engine::Camera> Camera;
  engine::Ref<engine::Transform> m_target;
  float distance = 6;
  float height = 8;
  float offestRotationX = 0;
  float yDamping = 100;
  float rotationDamping = 0;
  float a = 2;
  // The road's heading; written by the level manager at every waypoint.
  float TargetEulerAnglesY = 0;

  void Start() override;
  void LateUpdate() override;

  // Back to the pose the rig had when the scene started.
  void ResetInitPos();
  void ResetCamera();
  void SetFlowTarget(engine::Transform* target);
  void OnRotate();
  void OnRestRotate();
  void HeightTween(float start, float end, float time);
  void DistanceTween(float start, float end, float time, std::function<void()> complete = {});
  float OldHeight() const { return m_height; }
  float OldDistance() const { return m_distance; }

 private:
  void SaveStartPose();

  engine::Vector3 m_CameraPos;
  float m_height = 8;
  float m_distance = 6;
  engine::Quaternion m_CameraQuaternion;
  float m_FieldOfView = 60;
  bool m_saved = false;
};

enum class FlowState : int { Flow = 0, Rotate = 1, EndFlow = 2 };

// A simpler offset-follow camera with a zoom-in move; idle unless something sets its target.
class CameraFlow : public engine::Component {
  ENGINE_COMPONENT(CameraFlow)
 public:
  engine::Ref<engine::Transform> m_target;

  void Awake() override;
  void LateUpdate() override;

  void SetFlowTarget(engine::Transform* target);
  void SetFlowState(FlowState state);
  void OnRotate();
  void RestOnRotate();
  void SetOffesZ(float z) { m_offestZ = z; }
  engine::Camera* Camera() const;
  FlowState flowState() const { return m_flowState; }

 private:
  engine::Vector3 m_offset;
  FlowState m_flowState = FlowState::Flow;
  bool m_rotation = false;
  engine::Ref<engine::Camera> m_camera;
  float m_oldField = 60;
  engine::Vector3 m_oldPos;
  engine::Quaternion m_oldRotation;
  float m_offestZ = 0;
};
