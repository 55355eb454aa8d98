#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/RecordPool.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenValue.h"

namespace engine {

enum class TweenKind : uint8_t { Value, Path, Sequence };

// One entry of a sequence's timeline.
struct SequenceItem {
  double start = 0;
  double length = 0;
  uint32_t record = 0;  // the nested tween (when no callback)
  std::function<void()> callback;
  bool isCallback = false;
  bool done = false;  // reached its far end in the pass under way
};

// A tween's definition: what the fluent chain writes.
struct TweenSettings {
  TweenKind kind = TweenKind::Value;
  float duration = 0;
  float delay = 0;
  EaseFunction ease = GetEaseFunction(kDefaultEase);
  int loops = 1;  // -1 = forever
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool relative = false;
  bool hasTarget = false;
  Ref<Object> target;  // for kill-by-target; its destruction ends the tween
  bool hasSubject = false;
  Ref<Object> subject;  // the object the accessors or the path act on
  std::function<void()> onUpdate;
  std::function<void()> onComplete;

  // Value tweens: plain accessors on the target, or functions for anything else.
  TweenValueKind valueKind = TweenValueKind::Float;
  TweenGetter get = nullptr;
  TweenSetter set = nullptr;
  std::function<TweenValue()> customGet;
  std::function<void(const TweenValue&)> customSet;
  TweenValue end;
  bool fixedStart = false;
  TweenValue start;

  // Paths (the target is a transform).
  std::vector<Vector3> points;
  int resolution = 10;
  float lookAhead = 0;
  bool localPath = false;

  // Sequences.
  std::vector<SequenceItem> items;
  double length = 0;
  double lastItemStart = 0;
};

// A tween's running state.
struct TweenProgress {
  double elapsed = 0;  // delay included
  bool begun = false;  // start values taken
  TweenValue from, to;
  std::vector<Vector3> waypoints;  // paths: the start position, then the points
  std::vector<float> distances;    // along the path to each waypoint
  int pass = 0;                    // sequences: the loop under way
};

struct TweenRecord {
  uint32_t serial = 0;
  bool inUse = false;
  bool killed = false;
  bool nested = false;  // owned by a sequence, stepped through it
  bool paused = false;
  int createdFrame = 0;
  TweenSettings def;
  TweenProgress run;
};

// Steps every tween once per frame, after routines. Running records are pooled: once the pool
// has grown to the number of tweens alive at once, stepping and re-creating shortcut tweens
// allocate nothing. Top-level tweens step in creation order, so a newer tween of a property
// writes after an older one.
class TweenSystem : public System {
 public:
  TweenSystem();
  ~TweenSystem() override;

  void LateSystems() override;
  SystemOrder order() const override { return SystemOrder::Tween; }

  // The current world's system, made on first use; Find() never makes one.
  static TweenSystem& Get();
  static TweenSystem* Find();
  // For creators: the current world's system, or none (with an error) when there is no world.
  static TweenSystem* ForNewTween();

  TweenId Create(TweenKind kind);
  // The live record named by `id`, or none.
  TweenRecord* Lookup(TweenId id);
  const TweenRecord* Lookup(TweenId id) const;
  void Kill(TweenId id, bool complete);
  int KillTarget(const Object* target, bool complete);
  int KillAll(bool complete);
  int CountTarget(const Object* target) const;

  // Sequence building; false (with an error logged) when refused.
  bool AddToSequence(TweenId sequence, TweenId tween, double at, bool join);
  bool AddCallbackToSequence(TweenId sequence, std::function<void()> fn, double at);
  bool AddIntervalToSequence(TweenId sequence, double seconds, bool prepend);

  size_t activeCount() const;  // top-level tweens and sequences alive
  size_t poolSize() const { return m_pool.size(); }
  void Reserve(size_t records);

 private:
  TweenRecord& At(uint32_t index) { return m_pool.At(index); }
  void Advance(TweenRecord& r, double dt);
  bool Goto(TweenRecord& r, double t, bool fire);
  void RenderValue(TweenRecord& r, int cycle, double local, bool fire);
  void RenderSequence(TweenRecord& r, int cycle, double local, bool fire);
  void RunPass(TweenRecord& r, int pass, double local, bool fire);
  void Begin(TweenRecord& r);
  void Write(TweenRecord& r, float eased, bool forward);
  void WritePath(TweenRecord& r, float eased, bool forward);
  bool Read(TweenRecord& r, TweenValue& out);
  void Complete(TweenRecord& r);
  bool Call(TweenRecord& r, const std::function<void()>& fn);
  void MarkKilled(TweenRecord& r);
  void Release(uint32_t index);
  void Compact();
  TweenRecord* Sequenceable(TweenId id, const char* what);

  RecordPool<TweenRecord> m_pool;
  std::vector<uint32_t> m_active;  // top-level, creation order
  double m_lastTime = 0;
  double m_lastUnscaledTime = 0;
};

}  // namespace engine
