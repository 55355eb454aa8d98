#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

// Plays a controller's states on the transforms below its object. One layer. The animation
// system steps every enabled animator after the frame's routines, on game time, so triggers
// and integers set in Update are seen in the same frame.
class Animator : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  std::string controller;  // resource path of a "*.controller.json"
  float speed = 1;

  // Loads `controller` again (also done when the component wakes).
  void SetController(std::string_view resourcePath);
  void SetController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* runtimeController() const { return m_controller.get(); }

  // Jumps to a state at a normalised time, ending any transition.
  void Play(std::string_view state, float normalizedTime = 0);
  // Blends from the current pose into `state` over `normalizedDuration` of the current state's length.
  void CrossFade(std::string_view state, float normalizedDuration);

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;
  std::vector<std::string> SetTriggers() const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  // The controller's parameters (empty without a controller).
  const std::vector<AnimatorParameter>& parameters() const;

  // During a transition these describe the state being blended in.
  const std::string& currentStateName() const;
  float normalizedTime() const { return m_current.normalized; }
  bool IsInTransition() const { return m_inTransition; }
  // Name of the clip playing on layer 0; empty when the controller or the state has none.
  const std::string& currentClipName() const;
  bool HasState(std::string_view name) const;

  // One step of `dt` seconds of game time: advance, take transitions, write the pose.
  void Tick(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  struct Playhead {
    int state = -1;
    float normalized = 0;
  };
  struct Binding {
    Ref<Transform> target;
    AnimatedProperty property = AnimatedProperty::Position;
    Vector3 rest;  // the value before the animator first wrote it
  };

  void Reset();
  void Bind();
  void StartTransition(int to, float normalizedDuration);
  void Advance(Playhead& p, float dt) const;
  bool Ready(const AnimatorTransition& t, float before, float after) const;
  void TakeTransitions(float before, float after);
  void Sample(const Playhead& p, std::vector<Vector3>& pose) const;
  void ApplyPose();
  int Parameter(std::string_view name, AnimatorParameterType type, const char* op) const;

  std::shared_ptr<const AnimatorController> m_controller;
  Playhead m_current;
  Playhead m_previous;
  bool m_inTransition = false;
  float m_transitionElapsed = 0;  // seconds of the source state's time
  float m_transitionLength = 0;
  std::vector<int> m_ints;       // per parameter
  std::vector<char> m_triggers;  // per parameter
  bool m_bound = false;
  std::vector<Binding> m_bindings;
  std::vector<std::vector<int>> m_trackBinding;  // [clip][track] -> binding
  std::vector<Vector3> m_poseA, m_poseB;
  // The last Euler angles each rotation binding turned into a quaternion, and the quaternion:
  // most bones hold a pose (their rest, or a flat track) for many frames, and the sines and
  // cosines were most of the pose's cost.
  struct EulerMemo {
    Vector3 euler;
    Quaternion rotation;
    Quaternion kept;  // what a transform keeps of `rotation` (its normalised form)
    bool known = false;
  };
  const EulerMemo& Rotation(std::vector<EulerMemo>& memo, size_t binding, Vector3 euler);
  std::vector<EulerMemo> m_rotationA, m_rotationB;
  int m_systemIndex = -1;
};

}  // namespace engine
