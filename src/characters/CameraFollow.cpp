/*
 * Moves the camera in two ways: CameraFollow eases height and yaw behind a target, and CameraFlow
 * keeps an offset from one. Both work in LateUpdate and do nothing there without a target, which
 * leaves the transform free for tweens. CameraFollow saves its first pose once, and its reset
 * methods and OnRestRotate read that copy. The height and distance tweens change only the fields
 * that LateUpdate reads.
 */
#include "src/characters/CameraFollow.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "src/characters/Player.h"

using engine::Quaternion;
using engine::Vector3;

ENGINE_REGISTER_COMPONENT(CameraFollow, engine::Component) {
  fields.Add("Camera", &CameraFollow::Camera);
  fields.Add("distance", &CameraFollow::distance);
  fields.Add("height", &CameraFollow::height);
  fields.Add("offestRotationX", &CameraFollow::offestRotationX);
  fields.Add("yDamping", &CameraFollow::yDamping);
  fields.Add("rotationDamping", &CameraFollow::rotationDamping);
  fields.Add("a", &CameraFollow::a);
}

ENGINE_REGISTER_COMPONENT(CameraFlow, engine::Component) {}

// Runs once, from Start or from whichever reset comes first, because a later call would record a
// pose the chase had already changed. An unassigned Camera is looked up on the same object.
void CameraFollow::SaveStartPose() {
  m_saved = true;
  m_height = height;
  m_distance = distance;
  m_CameraQuaternion = transform().rotation();
  m_CameraPos = transform().position();
  if (!Camera) Camera = GetComponent<engine::Camera>();
  if (auto* cam = Camera.get()) m_FieldOfView = cam->fieldOfView;
}

void CameraFollow::Start() {
  if (!m_saved) SaveStartPose();
}

void CameraFollow::ResetInitPos() {
  if (!m_saved) SaveStartPose();
  transform().SetPosition(m_CameraPos);
  transform().SetRotation(m_CameraQuaternion);
  if (auto* cam = Camera.get()) cam->fieldOfView = m_FieldOfView;
}

// Unlike ResetInitPos this leaves the position alone and restores distance and height, from which
// LateUpdate works out the position.
void CameraFollow::ResetCamera() {
  if (!m_saved) SaveStartPose();
  transform().SetRotation(m_CameraQuaternion);
  distance = m_distance;
  height = m_height;
  if (auto* cam = Camera.get()) cam->fieldOfView = m_FieldOfView;
}

void CameraFollow::SetFlowTarget(engine::Transform* target) { m_target = target; }

void CameraFollow::LateUpdate() {
  engine::Transform* target = m_target.get();
  if (!target) return;
  engine::Transform& tf = transform();
  const float dt = engine::Time::deltaTime;
  float wantedYaw = TargetEulerAnglesY;
  float wantedHeight = target->position().y + height;
  float yaw = tf.eulerAngles().y;
  float y = tf.position().y;
  // A factor of 0, as with the default rotationDamping, keeps the present yaw and ignores the
  // road's heading.
  yaw = engine::Mathf::LerpAngle(yaw, wantedYaw, rotationDamping * dt);
  y = engine::Mathf::Lerp(y, wantedHeight, yDamping * dt);
  // Half of the steering offset: the view stays calm while the monster swerves.
  Vector3 look = target->position() - Vector3{0.5f * target->localPosition().x, 0, 0};
  // Backs off along the flat heading, so yaw 0 and distance 6 put the camera 6 units lower in z;
  // the eased height then replaces y.
  Vector3 pos = look - (Quaternion::Euler(0, yaw, 0) * Vector3{0, 0, 1}) * distance;
  pos.y = y;
  tf.SetPosition(pos);
  tf.LookAt(look);
  // LookAt has tilted the camera by now. The angle is folded to a signed one (350 becomes -10) and
  // cancelled, so only offestRotationX remains: pitch 30 with an offset of 10 turns by -20.
  float pitch = tf.eulerAngles().x;
  if (pitch > 180) pitch -= 360;
  tf.Rotate({offestRotationX - pitch, 0, 0}, engine::Space::Self);
}

void CameraFollow::OnRotate() {
  Vector3 e = transform().localEulerAngles();
  engine::Tween::LocalRotate(transform(), {e.x, -21, e.z}, 1.0f);
  if (auto* cam = Camera.get()) {
    // The tween holds a Ref and tests it on each call, since the camera may be gone before the
    // tween ends.
    engine::Ref<engine::Camera> ref(cam);
    engine::Tween::To([ref] { return ref ? ref->fieldOfView : 50.0f; },
                      [ref](float v) {
                        if (auto* c = ref.get()) c->fieldOfView = v;
                      },
                      50.0f, 1.0f)
        .SetTarget(cam);
  }
}

void CameraFollow::OnRestRotate() {
  Vector3 e = transform().localEulerAngles();
  engine::Tween::LocalRotate(transform(), {e.x, m_CameraQuaternion.eulerAngles().y, e.z}, 0.1f);
  if (auto* cam = Camera.get()) {
    engine::Ref<engine::Camera> ref(cam);
    engine::Tween::To([ref] { return ref ? ref->fieldOfView : 60.0f; },
                      [ref](float v) {
                        if (auto* c = ref.get()) c->fieldOfView = v;
                      },
                      m_FieldOfView, 0.1f)
        .SetTarget(cam);
  }
}

// Takes effect through LateUpdate, so the camera moves only while a target is set. The saved
// m_height is not touched, and ResetCamera still has the starting value.
void CameraFollow::HeightTween(float start, float end, float time) {
  engine::Ref<CameraFollow> self(this);
  engine::Tween::FromTo(start, end, time, [self](float v) {
    if (auto* s = self.get()) s->height = v;
  }).SetTarget(this);
}

void CameraFollow::DistanceTween(float start, float end, float time, std::function<void()> complete) {
  engine::Ref<CameraFollow> self(this);
  engine::Tween::FromTo(start, end, time,
                        [self](float v) {
                          if (auto* s = self.get()) s->distance = v;
                        })
      .SetTarget(this)
      .OnComplete([complete = std::move(complete)] {
        if (complete) complete();
      });
}

// ---- CameraFlow ----

void CameraFlow::Awake() { m_camera = GetComponent<engine::Camera>(); }

engine::Camera* CameraFlow::Camera() const { return m_camera.get(); }

void CameraFlow::SetFlowTarget(engine::Transform* target) {
  m_target = target;
  // The offset is taken from where the camera stands now, so place the camera before calling this.
  if (target) m_offset = transform().position() - target->position();
}

void CameraFlow::SetFlowState(FlowState state) {
  m_flowState = state;
  // Entering Rotate starts the zoom and stops LateUpdate from following; leaving it does not
  // restore the pose, which is RestOnRotate's work.
  if (state == FlowState::Rotate) OnRotate();
}

void CameraFlow::OnRotate() {
  engine::Camera* cam = m_camera.get();
  if (cam) m_oldField = cam->fieldOfView;
  m_oldPos = transform().position();
  m_oldRotation = transform().rotation();
  engine::Tween::MoveZ(transform(), transform().position().z + 2, 1.0f);
  if (auto* target = m_target.get()) transform().LookAt(target->position());
  if (cam) {
    engine::Ref<engine::Camera> ref(cam);
    engine::Tween::To([ref] { return ref ? ref->fieldOfView : 40.0f; },
                      [ref](float v) {
                        if (auto* c = ref.get()) c->fieldOfView = v;
                      },
                      40.0f, 1.0f)
        .SetTarget(cam);
  }
}

void CameraFlow::RestOnRotate() {
  transform().SetPosition(m_oldPos);
  transform().SetRotation(m_oldRotation);
  if (auto* cam = m_camera.get()) cam->fieldOfView = m_oldField;
}

void CameraFlow::LateUpdate() {
  engine::Transform* target = m_target.get();
  if (!target || m_flowState == FlowState::Rotate) return;
  Vector3 t = target->position();
  // EndFlow keeps the whole offset. Otherwise sideways movement is scaled by CAMERA_MAX_X and
  // m_offestZ pulls the camera back: target z 10, offset -6 and m_offestZ 2 give 2.
  Vector3 goal = m_flowState == FlowState::EndFlow ? t + m_offset
                                                   : Vector3{m_offset.x + PlayerDefine::CAMERA_MAX_X * t.x,
                                                             m_offset.y + t.y, m_offset.z + t.z - m_offestZ};
  transform().SetPosition(Vector3::Lerp(transform().position(), goal, 15 * engine::Time::deltaTime));
}
