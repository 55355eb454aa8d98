/*
 * Turns the JSON text of an animation controller into an AnimatorController and answers lookups on
 * the result. LoadFile reads the file and hands the text to Parse, which has ControllerParser fill
 * a new controller section by section. Names in the JSON are resolved to vector indexes while
 * parsing, so a section can refer only to sections parsed before it. A controller that fails to
 * parse is dropped, and the caller gets null plus an error text. The small lookups at the top
 * serve both the parser and code that plays the finished controller.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace engine {

using json = nlohmann::json;

// The two early returns hold the end values, so the loop handles only times strictly between the
// first and last key.
Vector3 AnimationTrack::Sample(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Few keys per track: a linear scan beats a search in practice.
  for (size_t i = 1; i < keys.size(); ++i) {
    const AnimationKey& b = keys[i];
    if (time <= b.time) {
      const AnimationKey& a = keys[i - 1];
      float span = b.time - a.time;
      // With keys at 1 s and 3 s, a time of 1.5 gives t = 0.5 / 2 = 0.25. Two keys may share a
      // time, which makes a step: at exactly that time the earlier key's value is returned, and
      // just after it blending starts from the later one.
      float t = span > 0 ? (time - a.time) / span : 1.0f;
      return Vector3::LerpUnclamped(a.value, b.value, t);
    }
  }
  // With sorted keys, only a time that fails the comparisons, such as NaN, gets this far.
  return keys.back().value;
}

// Returns the first match, or -1. That is the same number as AnimatorTransition::kAnyState, so a
// result must be checked before it is stored as a transition's source.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < m_parameters.size(); ++i)
    if (m_parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Null covers both a state index out of range, -1 included, and a state without a clip. The
// pointer goes into m_clips, so it is good only while the controller lives.
const AnimationClip* AnimatorController::StateClip(int state) const {
  if (state < 0 || state >= static_cast<int>(m_states.size())) return nullptr;
  int c = m_states[static_cast<size_t>(state)].clip;
  return c >= 0 ? &m_clips[static_cast<size_t>(c)] : nullptr;
}

// The parser refuses clip lengths of 0 or less, so for a parsed controller this is above 0 and can
// be divided by. The state's speed is not applied.
float AnimatorController::StateLength(int state) const {
  const AnimationClip* c = StateClip(state);
  return c ? c->length : 1.0f;
}

// Fills the controller it is given and reports bad input through Fail. The code relies on Fail not
// returning: pointers checked with it are dereferenced on the next line.
class ControllerParser : public JsonReader {
 public:
  ControllerParser(std::string file, AnimatorController& out) : JsonReader(std::move(file)), m_out(out) {}

  // The order of the sections matters, because states look up clips, and transitions look up
  // states and parameters. It is the order of the calls here that counts, not the order of the
  // keys in the JSON.
  void Root(const json& j) {
    Keys(j, "", {"parameters", "clips", "states", "defaultState", "transitions"});
    if (auto* p = Find(j, "parameters")) {
      Array(*p, "/parameters");
      for (size_t i = 0; i < p->size(); ++i) Parameter((*p)[i], Index("/parameters", i));
    }
    if (auto* c = Find(j, "clips")) {
      Array(*c, "/clips");
      for (size_t i = 0; i < c->size(); ++i) Clip((*c)[i], Index("/clips", i));
    }
    const json* s = Find(j, "states");
    if (!s) Fail("/states", "a controller needs a list of states");
    Array(*s, "/states");
    // The default state is index 0 unless the file names another, so an empty list would leave it
    // pointing at nothing.
    if (s->empty()) Fail("/states", "a controller needs at least one state");
    for (size_t i = 0; i < s->size(); ++i) State((*s)[i], Index("/states", i));
    // Looked up only once the states are filled in. Without this key the first state listed is the
    // default.
    if (auto* d = Find(j, "defaultState")) {
      m_out.m_defaultState = m_out.FindState(String(*d, "/defaultState"));
      if (m_out.m_defaultState < 0) Fail("/defaultState", "no state named '" + d->get<std::string>() + "'");
    }
    if (auto* t = Find(j, "transitions")) {
      Array(*t, "/transitions");
      for (size_t i = 0; i < t->size(); ++i) Transition((*t)[i], Index("/transitions", i));
    }
  }

 private:
  std::string Name(const json& j, const std::string& ptr) {
    const json* n = Find(j, "name");
    if (!n) Fail(ptr + "/name", "missing name");
    std::string s = String(*n, ptr + "/name");
    if (s.empty()) Fail(ptr + "/name", "empty name");
    return s;
  }

  void Parameter(const json& j, const std::string& ptr) {
    Keys(j, ptr, {"name", "type", "default"});
    AnimatorParameter p;
    p.name = Name(j, ptr);
    // Checked before the parameter is added, so it cannot match itself. Lookups return the first
    // match, so a second parameter of the same name could never be reached.
    if (m_out.FindParameter(p.name) >= 0) Fail(ptr + "/name", "duplicate parameter '" + p.name + "'");
    const json* t = Find(j, "type");
    if (!t) Fail(ptr + "/type", "missing type (int or trigger)");
    std::string type = String(*t, ptr + "/type");
    if (type == "int")
      p.type = AnimatorParameterType::Int;
    else if (type == "trigger")
      p.type = AnimatorParameterType::Trigger;
    else
      Fail(ptr + "/type", "unknown parameter type '" + type + "' (int or trigger)");
    if (const json* d = Find(j, "default")) {
      if (p.type != AnimatorParameterType::Int) Fail(ptr + "/default", "only int parameters have a default");
      p.defaultInt = Int(*d, ptr + "/default");
    }
    // The position in this vector is the index that conditions store, so entries must not be
    // reordered afterwards.
    m_out.m_parameters.push_back(std::move(p));
  }

  void Clip(const json& j, const std::string& ptr) {
    Keys(j, ptr, {"name", "length", "loop", "tracks"});
    AnimationClip c;
    c.name = Name(j, ptr);
    for (const AnimationClip& o : m_out.m_clips)
      if (o.name == c.name) Fail(ptr + "/name", "duplicate clip '" + c.name + "'");
    const json* len = Find(j, "length");
    if (!len) Fail(ptr + "/length", "missing length in seconds");
    c.length = Float(*len, ptr + "/length");
    // StateLength hands this value out as the length of a pass, and normalised times are fractions
    // of it.
    if (c.length <= 0) Fail(ptr + "/length", "length must be above 0");
    if (const json* l = Find(j, "loop")) c.loop = Bool(*l, ptr + "/loop");
    if (const json* ts = Find(j, "tracks")) {
      Array(*ts, ptr + "/tracks");
      for (size_t i = 0; i < ts->size(); ++i) c.tracks.push_back(Track((*ts)[i], Index(ptr + "/tracks", i)));
    }
    m_out.m_clips.push_back(std::move(c));
  }

  AnimationTrack Track(const json& j, const std::string& ptr) {
    Keys(j, ptr, {"path", "property", "keys"});
    AnimationTrack t;
    // A missing path leaves the string empty, which selects the animator's own transform.
    if (const json* p = Find(j, "path")) t.path = String(*p, ptr + "/path");
    const json* prop = Find(j, "property");
    if (!prop) Fail(ptr + "/property", "missing property (position, rotation or scale)");
    std::string name = String(*prop, ptr + "/property");
    if (name == "position")
      t.property = AnimatedProperty::Position;
    else if (name == "rotation")
      t.property = AnimatedProperty::Rotation;
    else if (name == "scale")
      t.property = AnimatedProperty::Scale;
    else
      Fail(ptr + "/property", "unknown property '" + name + "' (position, rotation or scale)");
    const json* keys = Find(j, "keys");
    if (!keys) Fail(ptr + "/keys", "missing keys");
    Array(*keys, ptr + "/keys");
    if (keys->empty()) Fail(ptr + "/keys", "a track needs at least one key");
    for (size_t i = 0; i < keys->size(); ++i) {
      std::string kp = Index(ptr + "/keys", i);
      const json& k = (*keys)[i];
      // For a rotation track, [0.5, 0, 90, 0] means 90 degrees about y at half a second.
      if (!k.is_array() || k.size() != 4) Fail(kp, "a key is [time, x, y, z]");
      AnimationKey key;
      key.time = Float(k[0], kp + "/0");
      key.value = {Float(k[1], kp + "/1"), Float(k[2], kp + "/2"), Float(k[3], kp + "/3")};
      if (key.time < 0) Fail(kp + "/0", "key time below 0");
      // Sample depends on this order. Equal times pass, so 0, 1, 1, 2 is accepted and gives a jump
      // at 1 s, while 0, 2, 1 is refused.
      if (!t.keys.empty() && key.time < t.keys.back().time) Fail(kp + "/0", "key times must not decrease");
      t.keys.push_back(key);
    }
    return t;
  }

  void State(const json& j, const std::string& ptr) {
    Keys(j, ptr, {"name", "clip", "speed"});
    AnimatorState s;
    s.name = Name(j, ptr);
    // StateRef reads '*' as any state before it looks at names, so a state called that could not
    // be used as a source.
    if (s.name == "*") Fail(ptr + "/name", "'*' is reserved for transitions from any state");
    if (m_out.FindState(s.name) >= 0) Fail(ptr + "/name", "duplicate state '" + s.name + "'");
    auto findClip = [&](const std::string& n) {
      for (size_t i = 0; i < m_out.m_clips.size(); ++i)
        if (m_out.m_clips[i].name == n) return static_cast<int>(i);
      return -1;
    };
    // There are three cases: a name must match a clip, an explicit null means no motion, and a
    // missing key falls back to the state's own name. A state "Idle" without the key plays the
    // clip "Idle" if there is one, and null is the way to prevent that.
    if (const json* c = Find(j, "clip")) {
      if (!c->is_null()) {
        std::string n = String(*c, ptr + "/clip");
        s.clip = findClip(n);
        if (s.clip < 0) Fail(ptr + "/clip", "no clip named '" + n + "'");
      }
    } else {
      s.clip = findClip(s.name);  // a clip named after the state, when there is one
    }
    if (const json* sp = Find(j, "speed")) s.speed = Float(*sp, ptr + "/speed");
    m_out.m_states.push_back(std::move(s));
  }

  // Only the source may be '*'. As a destination it goes through FindState and fails, since State
  // refuses that name.
  int StateRef(const json& j, const std::string& ptr, bool allowAny) {
    std::string n = String(j, ptr);
    if (allowAny && n == "*") return AnimatorTransition::kAnyState;
    int s = m_out.FindState(n);
    if (s < 0) Fail(ptr, "no state named '" + n + "'");
    return s;
  }

  void Transition(const json& j, const std::string& ptr) {
    Keys(j, ptr, {"from", "to", "conditions", "exitTime", "duration"});
    AnimatorTransition t;
    const json* from = Find(j, "from");
    if (!from) Fail(ptr + "/from", "missing source state ('*' for any state)");
    t.from = StateRef(*from, ptr + "/from", true);
    const json* to = Find(j, "to");
    if (!to) Fail(ptr + "/to", "missing destination state");
    t.to = StateRef(*to, ptr + "/to", false);
    if (const json* e = Find(j, "exitTime")) {
      // A separate flag is needed because 0 is a valid exit time and must differ from having none.
      t.hasExitTime = true;
      t.exitTime = Float(*e, ptr + "/exitTime");
      if (t.exitTime < 0) Fail(ptr + "/exitTime", "exit time below 0");
    }
    if (const json* d = Find(j, "duration")) {
      t.duration = Float(*d, ptr + "/duration");
      if (t.duration < 0) Fail(ptr + "/duration", "duration below 0");
    }
    if (const json* cs = Find(j, "conditions")) {
      Array(*cs, ptr + "/conditions");
      for (size_t i = 0; i < cs->size(); ++i) t.conditions.push_back(Condition((*cs)[i], Index(ptr + "/conditions", i)));
    }
    // Without either it would fire every frame.
    if (t.conditions.empty() && !t.hasExitTime) Fail(ptr, "a transition needs conditions or an exit time");
    // With just an exit time it would apply to whichever state is playing once that time is
    // reached.
    if (t.from == AnimatorTransition::kAnyState && t.conditions.empty())
      Fail(ptr, "a transition from any state needs conditions");
    m_out.m_transitions.push_back(std::move(t));
  }

  // Resolves the parameter first, because its type decides which modes are allowed and whether a
  // value is expected.
  TransitionCondition Condition(const json& j, const std::string& ptr) {
    Keys(j, ptr, {"parameter", "mode", "value"});
    TransitionCondition c;
    const json* p = Find(j, "parameter");
    if (!p) Fail(ptr + "/parameter", "missing parameter");
    std::string name = String(*p, ptr + "/parameter");
    c.parameter = m_out.FindParameter(name);
    if (c.parameter < 0) Fail(ptr + "/parameter", "no parameter named '" + name + "'");
    // The reference stays valid because no parameters are added while transitions are being
    // parsed.
    const AnimatorParameter& param = m_out.m_parameters[static_cast<size_t>(c.parameter)];
    const json* m = Find(j, "mode");
    // A trigger has one possible mode, so it may be left out. For an int the empty string leads to
    // the "missing mode" message below.
    std::string mode = m ? String(*m, ptr + "/mode") : (param.type == AnimatorParameterType::Trigger ? "trigger" : "");
    if (mode == "trigger")
      c.mode = ConditionMode::Trigger;
    else if (mode == "equals")
      c.mode = ConditionMode::Equals;
    else if (mode == "notEquals")
      c.mode = ConditionMode::NotEquals;
    else if (mode == "greater")
      c.mode = ConditionMode::Greater;
    else if (mode == "less")
      c.mode = ConditionMode::Less;
    else if (mode.empty())
      Fail(ptr + "/mode", "missing mode (equals, notEquals, greater or less)");
    else
      Fail(ptr + "/mode", "unknown mode '" + mode + "' (trigger, equals, notEquals, greater or less)");
    bool triggerParam = param.type == AnimatorParameterType::Trigger;
    // Comparing the two booleans catches both mismatches: a trigger with "equals" gives true
    // against false, and an int with "trigger" gives false against true.
    if (triggerParam != (c.mode == ConditionMode::Trigger))
      Fail(ptr + "/mode", triggerParam ? "'" + name + "' is a trigger: use mode trigger"
                                       : "'" + name + "' is an int: compare it with equals, notEquals, greater or less");
    const json* v = Find(j, "value");
    if (c.mode == ConditionMode::Trigger) {
      if (v) Fail(ptr + "/value", "a trigger condition takes no value");
    } else {
      if (!v) Fail(ptr + "/value", "missing value");
      c.value = Int(*v, ptr + "/value");
    }
    return c;
  }

  AnimatorController& m_out;
};

// The parser writes into the new controller directly, so a failure can leave it half filled.
// Returning null releases it, and no caller sees the partial result.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, std::string_view file,
                                                              std::string* error) {
  auto c = std::make_shared<AnimatorController>();
  // Text parsed directly keeps `file` as its path. LoadFile replaces it with the resource path.
  c->m_path = std::string(file);
  ControllerParser parser(std::string(file), *c);
  if (!parser.Read(text, error, [&](const json& j) { parser.Root(j); })) return nullptr;
  return c;
}

// Both kinds of failure, reading and parsing, are logged here and end in null.
std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file,
                                                                 std::string_view resourcePath) {
  std::string text, error;
  if (!Resources::ReadFile(file, text, &error)) {
    Log::Error(error);
    return nullptr;
  }
  // The file's location on disk goes into the error messages, while path() later reports the
  // resource path.
  auto c = Parse(text, file.string(), &error);
  if (!c) {
    Log::Error(error);
    return nullptr;
  }
  c->m_path = std::string(resourcePath);
  return c;
}

}  // namespace engine
