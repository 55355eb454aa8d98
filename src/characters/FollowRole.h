#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
}

struct FollowRoleAniDefine {
  static constexpr const char* Walk = "Walk";
  static constexpr const char* Jump = "Jump";
  static constexpr const char* Attack = "Attack";  // a trigger
};

// A small follower that walks up behind the player into a two-column formation and can leave
// it to walk off, lie down as a bridge plank or attack a bandit. A pool object.
class FollowRole : public engine::Component {
  ENGINE_COMPONENT(FollowRole)
 public:
  enum class State : int { None = 0, Follow = 1, FollowEnd = 2, Leave = 3, Bridge = 4, AttackBandit = 5 };

  bool IsUpdate = false;

  // Formation slot of follower number `index` (1, 2, 3, ...).
  static engine::Vector3 SlotOf(int index);

  void FollowPlayer(int index);
  void Leave();
  void Bridge(engine::Vector3 pos);
  void AttackBandit(engine::Vector3 pos, std::function<void()> moveEnd = {});
  void DelayRecycle();
  void SetAni(std::string_view aniName);
  void SetAniParam(std::string_view name);
  void Recycle();

  State state() const { return m_state; }
  engine::Vector3 offest() const { return m_offest; }

  void Awake() override;
  void Update() override;

 private:
  engine::Routine DelayRecycleRoutine();

  engine::Vector3 m_offest;
  engine::Ref<engine::Animator> m_animator;
  State m_state = State::None;
  std::string m_oldAniName;
};
