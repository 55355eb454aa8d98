/*
 * Owns the tween records and steps them once a frame. LateSystems advances each top-level record;
 * Goto turns its time into a loop and a position within it, and RenderValue or RenderSequence
 * writes the result, a sequence driving its own tweens through Goto again. Start values are read
 * at the first render, not at creation. Killing only marks a record, and Compact hands marked
 * records back after the pass, so code further up the call stack may still use them. For that
 * reason the killed flag is tested again after calls that can run user code.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SafeCall.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// The same tolerance as routine waits, so a tween and a wait of one length end together.
constexpr double kEps = 1e-7;

float LerpComponent(float a, float b, float t) { return a + (b - a) * t; }

// Finds the point at fraction `u` of the path's length, where `dist` holds the running length at
// each waypoint. For waypoints (0,0,0), (3,0,0), (3,4,0) the lengths are 0, 3, 7; u = 0.5 gives d
// = 3.5, which lies 0.5 into the second segment of 4, so the result is (3, 0.5, 0).
Vector3 PathPoint(const std::vector<Vector3>& wp, const std::vector<float>& dist, float u) {
  const float total = dist.back();
  // A path of no length, with all its points equal, also ends here, before anything is divided by
  // a length.
  if (u >= 1.0f || total <= 0.0f) return wp.back();
  if (u <= 0.0f) return wp.front();
  const float d = u * total;
  size_t i = 0;
  while (i + 2 < wp.size() && dist[i + 1] < d) ++i;
  const float seg = dist[i + 1] - dist[i];
  // Two equal waypoints in a row make a segment of length 0, which cannot be divided by.
  if (seg <= 0.0f) return wp[i + 1];
  return Vector3::LerpUnclamped(wp[i], wp[i + 1], (d - dist[i]) / seg);
}

// Direction of travel on the segment holding `u`, for the ends where a look-ahead point
// would coincide with the position.
Vector3 SegmentDirection(const std::vector<Vector3>& wp, const std::vector<float>& dist, float u, bool forward) {
  const float d = Mathf::Clamp01(u) * dist.back();
  size_t i = 0;
  while (i + 2 < wp.size() && dist[i + 1] < d) ++i;
  // Skip repeated points, which have no direction.
  size_t j = i;
  while (j + 2 < wp.size() && (wp[j + 1] - wp[j]).sqrMagnitude() < 1e-12f) ++j;
  // Still zero when no distinct point follows; WritePath then leaves the rotation alone.
  Vector3 dir = wp[j + 1] - wp[j];
  return forward ? dir : -dir;
}

}  // namespace

TweenSystem::TweenSystem() {
  Reserve(64);
  // Starting from the current clocks keeps the time before this system existed out of the first
  // step.
  m_lastTime = Time::timeAsDouble;
  m_lastUnscaledTime = Time::unscaledTimeAsDouble;
}

TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Get() { return World::Current().GetSystem<TweenSystem>(); }

// Null without a world, which callers take to mean that there are no tweens.
TweenSystem* TweenSystem::Find() { return World::HasCurrent() ? World::Current().FindSystem<TweenSystem>() : nullptr; }

TweenSystem* TweenSystem::ForNewTween() {
  if (World::HasCurrent()) return &World::Current().GetSystem<TweenSystem>();
  Log::Error("cannot start a tween: there is no world");
  return nullptr;
}

void TweenSystem::Reserve(size_t records) {
  m_pool.Reserve(records);
  m_active.reserve(records);
}

// ---- records ------------------------------------------------------------------------

TweenId TweenSystem::Create(TweenKind kind) {
  uint32_t index = m_pool.Take();
  TweenRecord& r = At(index);
  r.killed = false;
  r.nested = false;
  r.paused = false;
  // LateSystems skips a tween in the frame that made it, which leaves the rest of that frame for
  // chaining settings or adding it to a sequence.
  r.createdFrame = Time::frameCount;
  r.def.kind = kind;
  m_active.push_back(index);
  return {index, r.serial};
}

// Hides killed records before they are released, so a handle turns inactive at the moment of the
// kill.
TweenRecord* TweenSystem::Lookup(TweenId id) {
  TweenRecord* r = m_pool.Find(id.index, id.serial);
  return r && !r->killed ? r : nullptr;
}

const TweenRecord* TweenSystem::Lookup(TweenId id) const { return const_cast<TweenSystem*>(this)->Lookup(id); }

// Only sets flags. A sequence's tweens are marked with it so that their handles turn inactive as
// well; Compact releases them later through the sequence.
void TweenSystem::MarkKilled(TweenRecord& r) {
  r.killed = true;
  if (r.def.kind == TweenKind::Sequence)
    for (SequenceItem& it : r.def.items)
      if (!it.isCallback) At(it.record).killed = true;
}

// Records are handed back only between frames' steps, never while a callback of theirs may
// still be running, so a tween may kill itself from its own callback.
void TweenSystem::Release(uint32_t index) {
  TweenRecord& r = At(index);
  if (r.def.kind == TweenKind::Sequence)
    for (SequenceItem& it : r.def.items)
      if (!it.isCallback) Release(it.record);
  // Keep the vectors' storage for the next tween in this record.
  std::vector<Vector3> points = std::move(r.def.points);
  std::vector<SequenceItem> items = std::move(r.def.items);
  std::vector<Vector3> waypoints = std::move(r.run.waypoints);
  std::vector<float> distances = std::move(r.run.distances);
  points.clear();
  items.clear();
  waypoints.clear();
  distances.clear();
  // Resetting the settings also drops the callbacks, along with whatever they captured.
  r.def = TweenSettings{};
  r.run = TweenProgress{};
  r.def.points = std::move(points);
  r.def.items = std::move(items);
  r.run.waypoints = std::move(waypoints);
  r.run.distances = std::move(distances);
  r.killed = false;
  r.nested = false;
  r.paused = false;
  m_pool.Give(index);
}

// Closes the gaps in place and keeps the order: A, killed B, C becomes A, C. Nested records leave
// the list here too, and from then on only their sequence's items refer to them.
void TweenSystem::Compact() {
  size_t w = 0;
  for (size_t i = 0; i < m_active.size(); ++i) {
    uint32_t index = m_active[i];
    TweenRecord& r = At(index);
    if (!r.inUse || r.nested) continue;  // released with its sequence, or stepped through it
    if (r.killed) {
      Release(index);
      continue;
    }
    m_active[w++] = index;
  }
  m_active.resize(w);
}

// Counted afresh because killed and nested records can stay in the list until the next Compact.
// Paused tweens are included.
size_t TweenSystem::activeCount() const {
  size_t n = 0;
  for (uint32_t index : m_active) {
    const TweenRecord& r = m_pool.At(index);
    if (r.inUse && !r.killed && !r.nested) ++n;
  }
  return n;
}

// ---- killing ------------------------------------------------------------------------

void TweenSystem::Kill(TweenId id, bool complete) {
  TweenRecord* r = Lookup(id);
  if (!r) return;
  // The sequence's items still point to this record, and its place in the timeline is already
  // fixed.
  if (r->nested) {
    Log::Error("a tween inside a sequence cannot be killed on its own; kill the sequence");
    return;
  }
  if (complete)
    Complete(*r);
  else
    MarkKilled(*r);
}

int TweenSystem::KillTarget(const Object* target, bool complete) {
  // A reference to a destroyed object reads as null, so a null argument would otherwise match
  // tweens whose target is gone.
  if (!target) return 0;
  int n = 0;
  // Completing runs callbacks that may create tweens. The fixed count leaves those new ones alone,
  // and indexing stays valid when the list grows.
  const size_t count = m_active.size();
  for (size_t i = 0; i < count; ++i) {
    TweenRecord& r = At(m_active[i]);
    if (!r.inUse || r.killed || r.nested || !r.def.hasTarget || r.def.target.get() != target) continue;
    ++n;
    if (complete)
      Complete(r);
    else
      MarkKilled(r);
  }
  return n;
}

int TweenSystem::KillAll(bool complete) {
  int n = 0;
  const size_t count = m_active.size();
  for (size_t i = 0; i < count; ++i) {
    TweenRecord& r = At(m_active[i]);
    if (!r.inUse || r.killed || r.nested) continue;
    ++n;
    if (complete)
      Complete(r);
    else
      MarkKilled(r);
  }
  return n;
}

int TweenSystem::CountTarget(const Object* target) const {
  if (!target) return 0;
  int n = 0;
  for (uint32_t index : m_active) {
    const TweenRecord& r = m_pool.At(index);
    if (r.inUse && !r.killed && !r.nested && r.def.hasTarget && r.def.target.get() == target) ++n;
  }
  return n;
}

// Jumps to the end of the last loop (of the loop under way when it loops forever), without
// the callbacks on the way, then ends with OnComplete.
void TweenSystem::Complete(TweenRecord& r) {
  if (r.killed) return;
  const double length = r.def.kind == TweenKind::Sequence ? r.def.length : r.def.duration;
  int cycle = 0;
  if (r.def.loops > 0) {
    cycle = r.def.loops - 1;
  } else if (length > 0) {
    double t = std::max(0.0, r.run.elapsed - r.def.delay);
    // With length 3, delay 1 and 8 s elapsed, t is 7 and the loop under way is number 2, counting
    // from 0. The cap keeps the cast within int.
    cycle = static_cast<int>(std::min(std::floor(t / length), 1e9));
  }
  if (r.def.kind == TweenKind::Sequence)
    RenderSequence(r, cycle, length, false);
  else
    RenderValue(r, cycle, length, false);
  // A setter that failed during the render has already killed the tween, and then OnComplete does
  // not run.
  if (r.killed) return;
  // Marked before the callback, so a Kill on the same handle from inside OnComplete finds nothing
  // and cannot complete it twice.
  MarkKilled(r);
  Call(r, r.def.onComplete);
}

// A callback that throws stops its tween.
bool TweenSystem::Call(TweenRecord& owner, const std::function<void()>& fn) {
  // An empty function counts as success. False tells the caller to stop working on this tween.
  if (!fn || SafeCall("tween stopped: its callback failed", fn)) return true;
  MarkKilled(owner);
  return false;
}

// ---- stepping -----------------------------------------------------------------------

void TweenSystem::LateSystems() {
  const double now = Time::timeAsDouble;
  const double nowUnscaled = Time::unscaledTimeAsDouble;
  // A clock that was set back gives a step of 0 instead of running tweens backwards.
  const double dt = std::max(0.0, now - m_lastTime);
  const double dtUnscaled = std::max(0.0, nowUnscaled - m_lastUnscaledTime);
  m_lastTime = now;
  m_lastUnscaledTime = nowUnscaled;

  // Tweens made during this pass (by callbacks) wait for the next frame, like any other
  // tween made in this frame.
  const size_t count = m_active.size();
  for (size_t i = 0; i < count; ++i) {
    TweenRecord& r = At(m_active[i]);
    // A nested tween gets its time from its sequence; stepping it here as well would advance it
    // twice.
    if (!r.inUse || r.killed || r.nested || r.paused || r.createdFrame == Time::frameCount) continue;
    if ((r.def.hasTarget && !r.def.target) || (r.def.hasSubject && !r.def.subject)) {
      MarkKilled(r);  // its object is gone: stop without callbacks
      continue;
    }
    Advance(r, r.def.unscaled ? dtUnscaled : dt);
  }
  // Last, because the loop above goes by list positions and killed records must stay in place
  // until it is done.
  Compact();
}

void TweenSystem::Advance(TweenRecord& r, double dt) {
  // The delay is part of the elapsed time. With a delay of 0.5 s, a step that reaches 0.6 starts
  // the tween 0.1 s in, so no time is lost at the boundary.
  r.run.elapsed += dt;
  double t = r.run.elapsed - r.def.delay;
  if (t < -kEps) return;
  bool finished = Goto(r, std::max(0.0, t), true);
  // A callback may have killed or completed the tween during Goto; finishing it again would run
  // OnComplete a second time.
  if (r.killed) return;
  if (finished) {
    MarkKilled(r);
    Call(r, r.def.onComplete);
  }
}

// Places the tween at `t` seconds past its delay; true once past its last loop.
bool TweenSystem::Goto(TweenRecord& r, double t, bool fire) {
  const double length = r.def.kind == TweenKind::Sequence ? r.def.length : r.def.duration;
  const int loops = r.def.loops;
  int cycle = 0;
  double local = 0;
  bool finished = false;
  // A tween without length finishes at once, even when set to loop forever, and this branch also
  // keeps the division below from dividing by 0.
  if (length <= 0) {
    cycle = loops > 0 ? loops - 1 : 0;
    finished = true;
  } else if (loops > 0 && t >= length * loops - kEps) {
    cycle = loops - 1;
    local = length;
    finished = true;
  } else {
    double c = std::floor(t / length);
    local = std::clamp(t - c * length, 0.0, length);
    cycle = static_cast<int>(std::min(c, 1e9));
  }
  if (r.def.kind == TweenKind::Sequence)
    RenderSequence(r, cycle, local, fire);
  else
    RenderValue(r, cycle, local, fire);
  return finished;
}

void TweenSystem::RenderValue(TweenRecord& r, int cycle, double local, bool fire) {
  if (r.killed) return;
  // LateSystems tests only top-level tweens. Inside a sequence, a tween whose object is gone is
  // passed over here while the rest plays on.
  if ((r.def.hasSubject && !r.def.subject) || (r.def.hasTarget && !r.def.target)) return;
  // Begins once for all loops, so later loops and later passes of a sequence reuse the same start
  // and goal.
  if (!r.run.begun) {
    Begin(r);
    if (r.killed) return;
  }
  const double length = r.def.duration;
  // A duration of 0 counts as fully run, which writes the goal.
  const float u = length > 0 ? static_cast<float>(local / length) : 1.0f;
  // With Yoyo the odd loops run backwards, counting from 0. A quarter into loop 1, the ease is
  // asked for 0.75, so the way back mirrors the way there.
  const bool forward = !(r.def.loopType == LoopType::Yoyo && (cycle & 1));
  const float eased = r.def.ease(forward ? u : 1.0f - u);
  Write(r, eased, forward);
  if (fire && !r.killed) Call(r, r.def.onUpdate);
}

// Leaves `out` as it was when there is no getter. A getter that throws kills the tween, and the
// caller must then not use the value.
bool TweenSystem::Read(TweenRecord& r, TweenValue& out) {
  bool ok = SafeCall("tween stopped: its getter failed", [&] {
    if (r.def.get) {
      out = r.def.get(*r.def.subject);
    } else if (r.def.customGet) {
      out = r.def.customGet();
    }
  });
  if (!ok) MarkKilled(r);
  return ok;
}

void TweenSystem::Begin(TweenRecord& r) {
  r.run.begun = true;
  if (r.def.kind == TweenKind::Path) {
    Transform& t = static_cast<Transform&>(*r.def.subject);
    auto& wp = r.run.waypoints;
    auto& dist = r.run.distances;
    wp.clear();
    dist.clear();
    // The path starts wherever the object is now, which is why the stored points do not include
    // the start.
    wp.push_back(r.def.localPath ? t.localPosition() : t.position());
    dist.push_back(0.0f);
    for (const Vector3& p : r.def.points) {
      // Measured before the push, while wp.back() is still the previous waypoint. This keeps
      // `dist` and `wp` the same size, as PathPoint requires.
      dist.push_back(dist.back() + Vector3::Distance(wp.back(), p));
      wp.push_back(p);
    }
    return;
  }
  TweenValue from = r.def.start;
  if (!r.def.fixedStart && !Read(r, from)) return;
  TweenValue to = r.def.end;
  // Relative goes before the shorter-way rule, so turning by 720 degrees makes two full turns even
  // for a tween made with the Fast mode.
  if (r.def.relative) {
    if (r.def.valueKind == TweenValueKind::Quaternion) {
      // Rotations combine by multiplying; the offset is applied in the frame of the start
      // rotation.
      to = TweenValue::Of(from.AsQuaternion() * r.def.end.AsQuaternion());
    } else {
      for (int i = 0; i < 4; ++i) to.v[i] = from.v[i] + r.def.end.v[i];
    }
  } else if (r.def.valueKind == TweenValueKind::EulerShortest) {
    // Moves the goal to the equivalent angle nearest the start: from 350 to 10 the difference is
    // 20, so the goal becomes 370 and plain interpolation takes the short way.
    for (int i = 0; i < 3; ++i) to.v[i] = from.v[i] + Mathf::DeltaAngle(from.v[i], r.def.end.v[i]);
  }
  r.run.from = from;
  r.run.to = to;
}

void TweenSystem::Write(TweenRecord& r, float eased, bool forward) {
  if (r.def.kind == TweenKind::Path) {
    WritePath(r, eased, forward);
    return;
  }
  const TweenValue& from = r.run.from;
  const TweenValue& to = r.run.to;
  TweenValue v;
  if (eased >= 1.0f) {
    // The exact goal: an Euler goal taken the shorter way is the caller's angles, not a wrapped copy.
    v = (r.def.valueKind == TweenValueKind::EulerShortest && !r.def.relative) ? r.def.end : to;
  } else if (eased <= 0.0f) {
    // Writes the start value itself, free of rounding.
    v = from;
  } else if (r.def.valueKind == TweenValueKind::Quaternion) {
    v = TweenValue::Of(Quaternion::SlerpUnclamped(from.AsQuaternion(), to.AsQuaternion(), eased));
  } else {
    for (int i = 0; i < 4; ++i) v.v[i] = LerpComponent(from.v[i], to.v[i], eased);
  }
  // The setter is user code and may throw; that stops the tween rather than the whole pass.
  bool ok = SafeCall("tween stopped: its setter failed", [&] {
    if (r.def.set)
      r.def.set(*r.def.subject, v);
    else if (r.def.customSet)
      r.def.customSet(v);
  });
  if (!ok) MarkKilled(r);
}

void TweenSystem::WritePath(TweenRecord& r, float eased, bool forward) {
  Transform& t = static_cast<Transform&>(*r.def.subject);
  const auto& wp = r.run.waypoints;
  const auto& dist = r.run.distances;
  if (wp.size() < 2) return;
  const Vector3 pos = PathPoint(wp, dist, eased);
  if (r.def.localPath)
    t.SetLocalPosition(pos);
  else
    t.SetPosition(pos);
  if (r.def.lookAhead <= 0) return;
  // Looks along the direction of travel, so on a backward loop the object faces the way it is
  // moving. At 0.95 with a look-ahead of 0.1 the sum is clamped to 1.
  const float ahead = Mathf::Clamp01(forward ? eased + r.def.lookAhead : eased - r.def.lookAhead);
  Vector3 dir = PathPoint(wp, dist, ahead) - pos;
  // At the end of the path both points coincide, so the direction comes from the current segment
  // instead.
  if (dir.sqrMagnitude() < 1e-12f) dir = SegmentDirection(wp, dist, eased, forward);
  // No direction can be found, so the last rotation stays.
  if (dir.sqrMagnitude() < 1e-12f) return;
  const Quaternion look = Quaternion::LookRotation(dir.normalized(), Vector3::up());
  if (r.def.localPath)
    t.SetLocalRotation(look);
  else
    t.SetRotation(look);
}

// ---- sequences ----------------------------------------------------------------------

void TweenSystem::RenderSequence(TweenRecord& r, int cycle, double local, bool fire) {
  if (r.def.hasTarget && !r.def.target) return;
  if (!r.run.begun) {
    // Also closes the timeline: Sequenceable refuses additions from here on, so callbacks cannot
    // change the items while RunPass walks them.
    r.run.begun = true;
    r.run.pass = 0;
    for (SequenceItem& it : r.def.items) it.done = false;
  }
  const double length = r.def.length;
  while (r.run.pass < cycle) {
    // Brings each pending item to its end before the next loop. Going from loop 0 to loop 5 in one
    // step runs passes 0, 4 and 5.
    RunPass(r, r.run.pass, length, fire);  // finish the loop under way
    if (r.killed) return;
    // Whole loops inside one frame are skipped but for the last, which keeps work bounded.
    r.run.pass = std::max(r.run.pass + 1, cycle - 1);
    // An item runs to its end once per pass, so each new pass needs the marks cleared.
    for (SequenceItem& it : r.def.items) it.done = false;
  }
  RunPass(r, cycle, local, fire);
  if (fire && !r.killed) Call(r, r.def.onUpdate);
}

// Plays the timeline up to `local` seconds of one pass. With `fire` false the values are still
// written, but no callback runs.
void TweenSystem::RunPass(TweenRecord& r, int pass, double local, bool fire) {
  auto& items = r.def.items;
  const bool forward = !(r.def.loopType == LoopType::Yoyo && (pass & 1));
  // On a backward pass the position counts down: 1 s into a timeline of 4 s stands at 3.
  const double pos = forward ? local : r.def.length - local;
  if (forward) {
    // Going in start order lets a tween that begins in this step read the value an earlier item
    // has just written, even when one long step covers both.
    for (size_t i = 0; i < items.size(); ++i) {
      SequenceItem& it = items[i];
      if (it.done || it.start > pos + kEps) continue;
      if (it.isCallback) {
        // Set whether or not the callback fires, so a silent pass uses it up as well.
        it.done = true;
        if (fire && !Call(r, it.callback)) return;
      } else {
        TweenRecord& n = At(it.record);
        const bool reached = pos >= it.start + it.length - kEps;
        // The item's length covers all loops of the tween. A 1 s tween with 3 loops placed at 2
        // is, at position 4.5, given 2.5 and so stands halfway through its third loop.
        Goto(n, reached ? it.length : std::max(0.0, pos - it.start), fire);
        if (reached) {
          it.done = true;
          // Goto only reports that a tween is finished, so the OnComplete of a nested tween is
          // called here, and only on forward passes.
          if (fire && !Call(r, n.def.onComplete)) return;
        }
      }
      // The item's own callbacks may have killed the sequence.
      if (r.killed) return;
    }
  } else {
    // Backwards, later items rewind first so earlier ones write last.
    for (size_t i = items.size(); i-- > 0;) {
      SequenceItem& it = items[i];
      // Going backwards, an item is entered at its end, so it waits until the position has come
      // down to that point.
      if (it.done || it.start + it.length < pos - kEps) continue;
      if (it.isCallback) {
        it.done = true;
        if (fire && !Call(r, it.callback)) return;
      } else {
        TweenRecord& n = At(it.record);
        const bool reached = pos <= it.start + kEps;
        // Time 0 puts the tween back on its start value.
        Goto(n, reached ? 0.0 : std::min(it.length, pos - it.start), fire);
        if (reached) it.done = true;
      }
      if (r.killed) return;
    }
  }
}

// Finds a sequence that can still be edited, or logs why not; `what` completes the message.
TweenRecord* TweenSystem::Sequenceable(TweenId id, const char* what) {
  TweenRecord* s = Lookup(id);
  if (!s || s->def.kind != TweenKind::Sequence) {
    Log::Error(std::string("cannot ") + what + ": the sequence has ended or is not a sequence");
    return nullptr;
  }
  // Elapsed time counts the delay, so a sequence waiting out its delay is closed as well.
  if (s->run.begun || s->run.elapsed > 0) {
    Log::Error(std::string("cannot ") + what + ": the sequence is already playing");
    return nullptr;
  }
  return s;
}

static void InsertSorted(std::vector<SequenceItem>& items, SequenceItem item) {
  // Takes the place after all items with the same start, so items starting together keep the order
  // in which they were added.
  auto at = std::upper_bound(items.begin(), items.end(), item.start,
                             [](double start, const SequenceItem& it) { return start < it.start; });
  items.insert(at, std::move(item));
}

bool TweenSystem::AddToSequence(TweenId sequence, TweenId tween, double at, bool join) {
  TweenRecord* s = Sequenceable(sequence, "add a tween to a sequence");
  if (!s) return false;
  TweenRecord* t = Lookup(tween);
  if (!t) {
    Log::Error("cannot add a tween to a sequence: the tween has ended");
    return false;
  }
  if (t->def.kind == TweenKind::Sequence) {
    Log::Error("cannot add a sequence to a sequence");
    return false;
  }
  // A record may belong to one sequence only, since the sequence releases the records of its
  // items.
  if (t->nested) {
    Log::Error("cannot add a tween to a sequence: it already belongs to one");
    return false;
  }
  if (t->run.begun || t->run.elapsed > 0) {
    Log::Error("cannot add a tween to a sequence: it is already playing");
    return false;
  }
  // The negated test also refuses NaN, which would break the sorted order.
  if (!(at >= 0) || !std::isfinite(at)) {
    Log::Error("cannot add a tween to a sequence at time " + std::to_string(at));
    return false;
  }
  if (t->def.loops < 0) {
    Log::Error("a tween looping forever plays once inside a sequence");
    // An endless tween would give the item a negative length below.
    t->def.loops = 1;
  }
  double start = join ? s->def.lastItemStart : at;
  // Kept without the tween's own delay, so a tween joined to this one starts from the same point
  // and adds only its own delay.
  s->def.lastItemStart = start;
  SequenceItem item;
  // Delay and loops are built into the item here and must be set before adding. At 1 with delay
  // 0.5, duration 2 and 3 loops, the item starts at 1.5, lasts 6 and ends at 7.5.
  item.start = start + t->def.delay;
  item.length = static_cast<double>(t->def.duration) * t->def.loops;
  item.record = tween.index;
  s->def.length = std::max(s->def.length, item.start + item.length);
  InsertSorted(s->def.items, std::move(item));
  // From here on LateSystems and the kill calls pass this record over, and Compact drops it from
  // the active list.
  t->nested = true;
  // Steps that come through a sequence do not look at this flag, so a pause set earlier must not
  // linger in IsPlaying.
  t->paused = false;
  return true;
}

bool TweenSystem::AddCallbackToSequence(TweenId sequence, std::function<void()> fn, double at) {
  TweenRecord* s = Sequenceable(sequence, "add a callback to a sequence");
  if (!s) return false;
  if (!(at >= 0) || !std::isfinite(at)) {
    Log::Error("cannot add a callback to a sequence at time " + std::to_string(at));
    return false;
  }
  // A tween joined next starts together with the callback.
  s->def.lastItemStart = at;
  SequenceItem item;
  item.start = at;
  item.isCallback = true;
  item.callback = std::move(fn);
  // A callback has no length, but the timeline must reach it or it would not run.
  s->def.length = std::max(s->def.length, at);
  InsertSorted(s->def.items, std::move(item));
  return true;
}

bool TweenSystem::AddIntervalToSequence(TweenId sequence, double seconds, bool prepend) {
  TweenRecord* s = Sequenceable(sequence, "add an interval to a sequence");
  if (!s) return false;
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Error("a sequence interval must be 0 s or more; got " + std::to_string(seconds));
    return false;
  }
  if (prepend) {
    // All starts move by the same amount, so the order holds. Items at 0 and 2 in a timeline of 3
    // s, shifted by 1, stand at 1 and 3 in one of 4 s.
    for (SequenceItem& it : s->def.items) it.start += seconds;
    // The new interval counts as the item added last, so a Join after it starts at 0.
    s->def.lastItemStart = 0;
  } else {
    // Taken before the length grows: after an interval appended to a timeline of 3 s, a Join
    // starts at 3, alongside the interval.
    s->def.lastItemStart = s->def.length;
  }
  s->def.length += seconds;
  return true;
}

}  // namespace engine
