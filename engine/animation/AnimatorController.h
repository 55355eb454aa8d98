#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace engine {

enum class AnimatedProperty { Position, Rotation, Scale };

// One keyframe: time in seconds from the clip's start; rotation values are Euler degrees.
struct AnimationKey {
  float time = 0;
  Vector3 value;
};

// Keys of one property of one descendant transform, found by its path from the animator's
// object ("" is the animator's own transform).
struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<AnimationKey> keys;  // sorted by time, at least one

  // Linear between keys, held before the first and after the last.
  Vector3 Sample(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds, > 0
  bool loop = false;
  std::vector<AnimationTrack> tracks;
};

enum class AnimatorParameterType { Int, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Int;
  int defaultInt = 0;
};

enum class ConditionMode { Trigger, Equals, NotEquals, Greater, Less };

struct TransitionCondition {
  int parameter = 0;  // index into parameters
  ConditionMode mode = ConditionMode::Trigger;
  int value = 0;
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // index into clips, -1 for a state without motion
  float speed = 1;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;  // normalised time of the source state
  float duration = 0;  // cross-fade length, normalised to the source state's length
};

// The definition shared by every animator that names it; each Animator keeps its own
// running state. Read from "*.controller.json".
class AnimatorController {
 public:
  static constexpr ResourceKind kKind = ResourceKind::Controller;
  static std::shared_ptr<AnimatorController> LoadFile(const std::filesystem::path& file, std::string_view resourcePath);
  // `file` names the source in error messages ("file: /json/pointer: what").
  static std::shared_ptr<AnimatorController> Parse(std::string_view text, std::string_view file, std::string* error);

  const std::string& path() const { return m_path; }
  const std::vector<AnimationClip>& clips() const { return m_clips; }
  const std::vector<AnimatorState>& states() const { return m_states; }
  const std::vector<AnimatorParameter>& parameters() const { return m_parameters; }
  const std::vector<AnimatorTransition>& transitions() const { return m_transitions; }
  int defaultState() const { return m_defaultState; }

  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  // Seconds of one pass of a state's clip (1 for a state without a clip).
  float StateLength(int state) const;
  const AnimationClip* StateClip(int state) const;

 private:
  friend class ControllerParser;
  std::string m_path;
  std::vector<AnimationClip> m_clips;
  std::vector<AnimatorState> m_states;
  std::vector<AnimatorParameter> m_parameters;
  std::vector<AnimatorTransition> m_transitions;
  int m_defaultState = 0;
};

}  // namespace engine
