/*
 * Plays an AnimatorController's states on a transform hierarchy. The animation system calls Tick,
 * which advances the playhead, takes at most one transition when no fade is running, and writes
 * the pose. Parameters set by game code wait in m_ints and m_triggers until a transition tests
 * them. Bind runs on the first Tick after a Reset and gives each animated property one slot,
 * shared by all clips, which is what lets two states be sampled and blended slot by slot.
 */
#include "engine/animation/Animator.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator, Component) {
  fields.Add("controller", &Animator::controller);
  fields.Add("speed", &Animator::speed);
}

namespace {
// Returned by reference when there is nothing to name, so they must outlive the calls.
const std::string kEmpty;
const std::vector<AnimatorParameter> kNoParameters;

// Unlike ==, this tells -0 from +0 and finds a NaN equal to itself, so an unchanged NaN does not
// count as a change.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(Vector3 a, Vector3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }
bool SameBits(Quaternion a, Quaternion b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}
}  // namespace

void Animator::Awake() {
  if (!controller.empty()) SetController(std::string_view(controller));
}

void Animator::OnEnable() { World::Current().GetSystem<AnimationSystem>().Add(*this); }

void Animator::OnDisable() {
  // Looks the system up without assuming it exists; if there is none, there is nothing to leave.
  if (auto* s = World::Current().FindSystem<AnimationSystem>()) s->Remove(*this);
}

void Animator::SetController(std::string_view resourcePath) {
  // The view may point into `controller` itself: copy first, then load by the copy.
  controller = std::string(resourcePath);
  auto c = Resources::Load<AnimatorController>(controller);
  // A failed load still goes on with null: the old controller is dropped and Tick does nothing.
  if (!c) Log::Error("Animator on '" + transform().GetPath() + "': cannot load controller '" + controller + "'");
  SetController(std::move(c));
}

// Leaves the path in the controller field as it was.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  m_controller = std::move(c);
  Reset();
}

// Bindings refer to the old controller's clips by index, so they go too, and the next Tick binds
// again.
void Animator::Reset() {
  m_inTransition = false;
  m_transitionElapsed = m_transitionLength = 0;
  m_previous = {};
  m_current = {};
  m_ints.clear();
  m_triggers.clear();
  m_bound = false;
  m_bindings.clear();
  m_trackBinding.clear();
  if (!m_controller) return;
  m_current.state = m_controller->defaultState();
  // Each parameter gets a slot in both lists, whatever its type, so one parameter index works for
  // either.
  for (const AnimatorParameter& p : m_controller->parameters()) {
    m_ints.push_back(p.defaultInt);
    m_triggers.push_back(0);
  }
}

const std::vector<AnimatorParameter>& Animator::parameters() const {
  return m_controller ? m_controller->parameters() : kNoParameters;
}

// Gives the index only when both name and type match. Otherwise it logs a warning naming the
// calling method and returns -1, which the setters treat as nothing to do.
int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* op) const {
  int i = m_controller ? m_controller->FindParameter(name) : -1;
  if (i < 0 || m_controller->parameters()[static_cast<size_t>(i)].type != type) {
    Log::Warning("Animator on '" + transform().GetPath() + "': " + op + ": no " +
                 (type == AnimatorParameterType::Int ? "int" : "trigger") + " parameter '" + std::string(name) + "'");
    return -1;
  }
  return i;
}

// The trigger stays set until a transition that tests it is taken, or until ResetTrigger or Reset.
void Animator::SetTrigger(std::string_view name) {
  int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger");
  if (i >= 0) m_triggers[static_cast<size_t>(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger");
  if (i >= 0) m_triggers[static_cast<size_t>(i)] = 0;
}

// Needs no type check: an int parameter's trigger slot is never set. An unknown name gives false
// without a warning.
bool Animator::GetTrigger(std::string_view name) const {
  int i = m_controller ? m_controller->FindParameter(name) : -1;
  return i >= 0 && m_triggers[static_cast<size_t>(i)] != 0;
}

std::vector<std::string> Animator::SetTriggers() const {
  std::vector<std::string> out;
  // The list is empty without a controller, so the controller is not touched then.
  for (size_t i = 0; i < m_triggers.size(); ++i)
    if (m_triggers[i]) out.push_back(m_controller->parameters()[i].name);
  return out;
}

void Animator::SetInteger(std::string_view name, int value) {
  int i = Parameter(name, AnimatorParameterType::Int, "SetInteger");
  if (i >= 0) m_ints[static_cast<size_t>(i)] = value;
}

int Animator::GetInteger(std::string_view name) const {
  int i = m_controller ? m_controller->FindParameter(name) : -1;
  if (i < 0 || m_controller->parameters()[static_cast<size_t>(i)].type != AnimatorParameterType::Int) return 0;
  return m_ints[static_cast<size_t>(i)];
}

const std::string& Animator::currentStateName() const {
  if (!m_controller || m_current.state < 0) return kEmpty;
  return m_controller->states()[static_cast<size_t>(m_current.state)].name;
}

const std::string& Animator::currentClipName() const {
  const AnimationClip* c = m_controller ? m_controller->StateClip(m_current.state) : nullptr;
  return c ? c->name : kEmpty;
}

bool Animator::HasState(std::string_view name) const { return m_controller && m_controller->FindState(name) >= 0; }

// Cuts off a running fade and jumps at once; playing the current state again restarts it. The time
// is a fraction of the state's length, 0.5 being halfway. The pose is written by the next Tick,
// which advances the playhead first.
void Animator::Play(std::string_view state, float normalizedTime) {
  int s = m_controller ? m_controller->FindState(state) : -1;
  if (s < 0) {
    Log::Warning("Animator on '" + transform().GetPath() + "': Play: no state '" + std::string(state) + "'");
    return;
  }
  m_inTransition = false;
  m_current = {s, normalizedTime};
}

void Animator::CrossFade(std::string_view state, float normalizedDuration) {
  int s = m_controller ? m_controller->FindState(state) : -1;
  if (s < 0) {
    Log::Warning("Animator on '" + transform().GetPath() + "': CrossFade: no state '" + std::string(state) + "'");
    return;
  }
  StartTransition(s, normalizedDuration);
}

// The duration is a fraction of the outgoing state's length: 0.25 of a 2 s state fades for 0.5 s.
void Animator::StartTransition(int to, float normalizedDuration) {
  float seconds = normalizedDuration * m_controller->StateLength(m_current.state);
  // Written so that NaN also ends here. With no length, or no state to fade from, the change is
  // immediate.
  if (!(seconds > 0) || m_current.state < 0) {
    m_inTransition = false;
    m_current = {to, 0};
    return;
  }
  // A fade started during a fade blends out of the state that was coming in.
  m_previous = m_current;
  m_current = {to, 0};
  m_inTransition = true;
  m_transitionElapsed = 0;
  m_transitionLength = seconds;
}

// The playhead is not wrapped: 2.25 means a quarter into the third pass, and Ready needs the whole
// passes to notice crossings. In a 2 s state at speed 1, a step of 0.5 s adds 0.25.
void Animator::Advance(Playhead& p, float dt) const {
  const AnimatorState& s = m_controller->states()[static_cast<size_t>(p.state)];
  p.normalized += dt * s.speed / m_controller->StateLength(p.state);
}

// All conditions must hold; with none and no exit time, the transition is ready at once. before
// and after are the playhead around this frame's step.
bool Animator::Ready(const AnimatorTransition& t, float before, float after) const {
  for (const TransitionCondition& c : t.conditions) {
    int v = m_ints[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::Trigger: ok = m_triggers[static_cast<size_t>(c.parameter)] != 0; break;
      case ConditionMode::Equals: ok = v == c.value; break;
      case ConditionMode::NotEquals: ok = v != c.value; break;
      case ConditionMode::Greater: ok = v > c.value; break;
      case ConditionMode::Less: ok = v < c.value; break;
    }
    if (!ok) return false;
  }
  if (!t.hasExitTime) return true;
  // A state that does not loop stays ready once past its exit time, so conditions met later still
  // let it leave.
  if (after < t.exitTime) return false;
  // For example, with exit time 0.75 a loop going from 1.70 to 1.80 crosses it (floor rises from 0
  // to 1), while 1.80 to 1.90 does not.
  const AnimationClip* clip = m_controller->StateClip(m_current.state);
  if (!clip || !clip->loop) return true;
  // A looping state offers its exit once per pass, when the playhead crosses it.
  return before < t.exitTime || std::floor(after - t.exitTime) > std::floor(before - t.exitTime);
}

// Transitions from any state come first, then those of the current state, each in the controller's
// order, and the first ready one wins. An any-state transition into the current state is passed
// over, or it would restart that state whenever its conditions held.
void Animator::TakeTransitions(float before, float after) {
  const AnimatorTransition* chosen = nullptr;
  for (const AnimatorTransition& t : m_controller->transitions())
    if (t.from == AnimatorTransition::kAnyState && t.to != m_current.state && Ready(t, before, after)) {
      chosen = &t;
      break;
    }
  if (!chosen)
    for (const AnimatorTransition& t : m_controller->transitions())
      if (t.from == m_current.state && Ready(t, before, after)) {
        chosen = &t;
        break;
      }
  if (!chosen) return;
  // Uses up only the triggers of the chosen transition; others stay set for later frames.
  for (const TransitionCondition& c : chosen->conditions)
    if (c.mode == ConditionMode::Trigger) m_triggers[static_cast<size_t>(c.parameter)] = 0;
  StartTransition(chosen->to, chosen->duration);
}

void Animator::Tick(float dt) {
  if (!m_controller || m_current.state < 0) return;
  if (!m_bound) Bind();
  float step = dt * speed;
  // Kept from before the step, so Ready can tell whether an exit time was crossed.
  float before = m_current.normalized;
  Advance(m_current, step);
  if (m_inTransition) {
    Advance(m_previous, step);
    // Counted at the outgoing state's speed, as its playhead is: a fade of 0.25 thus covers a
    // quarter of that state's pass, however fast it plays.
    m_transitionElapsed += step * m_controller->states()[static_cast<size_t>(m_previous.state)].speed;
    if (m_transitionElapsed >= m_transitionLength) m_inTransition = false;
  } else {
    // Not reached while fading, nor in the frame that ends a fade, so a trigger set meanwhile
    // waits for the next Tick.
    TakeTransitions(before, m_current.normalized);
  }
  ApplyPose();
}

// Binds the tracks of all clips at once, so rest values are read before this binding's first pose
// is written. A later rebind takes the values the transforms hold at that time.
void Animator::Bind() {
  m_bound = true;
  m_bindings.clear();
  m_trackBinding.assign(m_controller->clips().size(), {});
  Transform& self = transform();
  for (size_t ci = 0; ci < m_controller->clips().size(); ++ci) {
    const AnimationClip& clip = m_controller->clips()[ci];
    for (const AnimationTrack& track : clip.tracks) {
      Transform* t = track.path.empty() ? &self : self.Find(track.path);
      // A track without a target still adds -1, which keeps the map in step with clip.tracks;
      // Sample skips it.
      int index = -1;
      if (!t) {
        Log::Warning("Animator on '" + self.GetPath() + "': clip '" + clip.name + "' animates '" + track.path +
                     "', which is not below it");
      } else {
        // Clips that animate the same property of the same transform share one slot, so fading
        // between them blends values.
        for (size_t b = 0; b < m_bindings.size(); ++b)
          if (m_bindings[b].target.get() == t && m_bindings[b].property == track.property) index = static_cast<int>(b);
        if (index < 0) {
          Binding b;
          b.target = t;
          b.property = track.property;
          b.rest = track.property == AnimatedProperty::Position ? t->localPosition()
                   : track.property == AnimatedProperty::Scale  ? t->localScale()
                                                                : t->localEulerAngles();
          index = static_cast<int>(m_bindings.size());
          m_bindings.push_back(b);
        }
      }
      m_trackBinding[ci].push_back(index);
    }
  }
  // Sized here for all bindings, so sampling writes into existing storage. The fresh memos are
  // unknown until first used.
  m_poseA.resize(m_bindings.size());
  m_poseB.resize(m_bindings.size());
  m_rotationA.assign(m_bindings.size(), {});
  m_rotationB.assign(m_bindings.size(), {});
}

// Remembers the last Euler angles of each binding and converts again only when they change. The
// two sides of a fade have separate memos, so they do not push each other out.
const Animator::EulerMemo& Animator::Rotation(std::vector<EulerMemo>& memo, size_t binding, Vector3 euler) {
  EulerMemo& m = memo[binding];
  // Bit for bit: -0 and +0, or two NaNs, may turn into different quaternions.
  if (!m.known || !SameBits(m.euler, euler)) {
    m.euler = euler;
    m.rotation = Quaternion::Euler(euler);
    m.kept = m.rotation.normalized();
    m.known = true;
  }
  return m;
}

// Starts from the rest values, so a property this state's clip does not animate returns to rest
// instead of keeping what the previous state left. A state without a clip gives the rest pose.
void Animator::Sample(const Playhead& p, std::vector<Vector3>& pose) const {
  for (size_t b = 0; b < m_bindings.size(); ++b) pose[b] = m_bindings[b].rest;
  int ci = m_controller->states()[static_cast<size_t>(p.state)].clip;
  if (ci < 0) return;
  const AnimationClip& clip = m_controller->clips()[static_cast<size_t>(ci)];
  float t = p.normalized * clip.length;
  // Drops the whole passes of a looping clip: 2.25 passes of 2 s is 4.5 s, sampled at 0.5 s. Other
  // clips hold their last moment.
  t = clip.loop ? Mathf::Repeat(t, clip.length) : Mathf::Clamp(t, 0.0f, clip.length);
  const std::vector<int>& map = m_trackBinding[static_cast<size_t>(ci)];
  for (size_t k = 0; k < clip.tracks.size(); ++k)
    if (map[k] >= 0) pose[static_cast<size_t>(map[k])] = clip.tracks[k].Sample(t);
}

void Animator::ApplyPose() {
  if (m_bindings.empty()) return;
  Sample(m_current, m_poseB);
  float w = 1;
  if (m_inTransition) {
    Sample(m_previous, m_poseA);
    // The weight of the incoming state: 0.1 s into a 0.5 s fade gives 0.2. StartTransition allows
    // a fade only with a length above 0, so the division holds.
    w = Mathf::Clamp01(m_transitionElapsed / m_transitionLength);
  }
  // A value the transform already holds bit for bit is not written again: the write would
  // change nothing but mark everything below it for recomputing (a held pose, most bones
  // most frames). Whatever else wrote the transform in between is still overwritten.
  for (size_t b = 0; b < m_bindings.size(); ++b) {
    Transform* t = m_bindings[b].target.get();
    // The target may be gone since binding; its slot is then skipped and the others keep their
    // places.
    if (!t) continue;
    Vector3 v = m_poseB[b];
    switch (m_bindings[b].property) {
      case AnimatedProperty::Position: {
        const Vector3 p = w < 1 ? Vector3::LerpUnclamped(m_poseA[b], v, w) : v;
        if (!SameBits(t->localPosition(), p)) t->SetLocalPosition(p);
        break;
      }
      case AnimatedProperty::Scale: {
        const Vector3 s = w < 1 ? Vector3::LerpUnclamped(m_poseA[b], v, w) : v;
        if (!SameBits(t->localScale(), s)) t->SetLocalScale(s);
        break;
      }
      case AnimatedProperty::Rotation: {
        // During a fade rotations are blended as quaternions, not as Euler angles, and written
        // without comparing.
        if (w < 1) {
          t->SetLocalRotation(
              Quaternion::Slerp(Rotation(m_rotationA, b, m_poseA[b]).rotation, Rotation(m_rotationB, b, v).rotation, w));
          break;
        }
        const EulerMemo& m = Rotation(m_rotationB, b, v);
        // Compares with the normalized form, while the write passes the rotation as converted.
        if (!SameBits(t->localRotation(), m.kept)) t->SetLocalRotation(m.rotation);
        break;
      }
    }
  }
}

}  // namespace engine
