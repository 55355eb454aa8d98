/*
 * Keeps a helper in a slot behind the player and later sends it off to leave, lie down at a given
 * point or strike. FollowPlayer sets the slot and starts the catch-up that Update runs. Leave,
 * Bridge and AttackBandit change the state, which stops Update from moving the helper, and hand
 * the transform to tweens. These three paths end in Recycle, and their callbacks hold a Ref that
 * is tested before use.
 */
#include "src/characters/FollowRole.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "src/characters/CharacterAni.h"
#include "src/characters/Player.h"
#include "src/core/Pool.h"
#include "src/game/RunState.h"

using engine::Vector3;

ENGINE_REGISTER_COMPONENT(FollowRole, engine::Component) { fields.Add("IsUpdate", &FollowRole::IsUpdate); }

namespace {
constexpr float kCatchUpSpeed = 15.0f;
constexpr float kStartBehind = 3.0f;

engine::Transform* PlayerTransform() {
  Player* p = RunState::player();
  return p ? &p->transform() : nullptr;
}

engine::Transform* LevelRootTransform() {
  engine::GameObject* root = RunState::levelRoot();
  return root ? &root->transform() : nullptr;
}
}  // namespace

Vector3 FollowRole::SlotOf(int index) {
  // Index starts at 1; odd ones take negative x and each pair is a row 0.5 further back: 1 gives
  // (-0.3, 0, -0.5), 2 gives (0.3, 0, -0.5), 3 gives (-0.3, 0, -1.0).
  float x = index % 2 != 0 ? -0.3f : 0.3f;
  float z = -0.5f - 0.5f * static_cast<float>((index - 1) / 2);
  return {x, 0, z};
}

void FollowRole::Awake() { m_animator = gameObject().GetComponentInChildren<engine::Animator>(true); }

void FollowRole::FollowPlayer(int index) {
  IsUpdate = true;
  m_offest = SlotOf(index);
  if (engine::Transform* p = PlayerTransform()) {
    transform().SetPosition(p->position() + m_offest + Vector3{0, 0, -kStartBehind});
  }
  m_state = State::Follow;
  SetAni(FollowRoleAniDefine::Walk);
}

void FollowRole::Update() {
  if (!IsUpdate) return;
  engine::Transform* p = PlayerTransform();
  if (!p) return;
  if (m_state == State::Follow) {
    Vector3 goal = p->position() + m_offest;
    Vector3 next = Vector3::MoveTowards(transform().position(), goal, kCatchUpSpeed * engine::Time::deltaTime);
    transform().SetPosition(next);
    // MoveTowards returns the goal itself once it is within one step, so the exact comparison
    // holds; from then on the helper is locked to its slot and copies the player's rotation.
    if (next == goal) m_state = State::FollowEnd;
  } else if (m_state == State::FollowEnd) {
    transform().SetPosition(p->position() + m_offest);
    transform().SetRotation(p->rotation());
  }
}

void FollowRole::Leave() {
  m_state = State::Leave;
  engine::Tweens::Kill(&transform());
  engine::Ref<FollowRole> self(this);
  // Drops back by its slot offset plus 3: the front row, at z -0.5, moves 3.5 units back.
  engine::Tween::LocalMove(transform(), transform().localPosition() + m_offest + Vector3{0, 0, -kStartBehind}, 0.5f)
      .OnComplete([self] {
        if (auto* s = self.get()) s->Recycle();
      });
}

void FollowRole::Bridge(Vector3 pos) {
  m_state = State::Bridge;
  engine::Tweens::Kill(&transform());
  transform().SetParent(LevelRootTransform(), true);
  engine::Ref<FollowRole> self(this);
  engine::Tween::Move(transform(), pos, 0.3f).OnComplete([self] {
    FollowRole* s = self.get();
    if (!s) return;
    // Move, turn and wait add up to 0.3 + 0.2 + 1.0 = 1.5 seconds before the helper returns to the
    // pool.
    engine::Tween::LocalRotate(s->transform(), {90, 0, 0}, 0.2f).OnComplete([self] {
      if (auto* s2 = self.get()) s2->DelayRecycle();
    });
  });
}

void FollowRole::AttackBandit(Vector3 pos, std::function<void()> moveEnd) {
  m_state = State::AttackBandit;
  engine::Tweens::Kill(&transform());
  transform().SetParent(LevelRootTransform(), true);
  engine::Ref<FollowRole> self(this);
  engine::Tween::Move(transform(), pos, 0.3f).OnComplete([self, moveEnd = std::move(moveEnd)] {
    FollowRole* s = self.get();
    if (!s) return;
    engine::Log::Info("攻击小偷");
    // Runs on arrival, before the attack trigger is set, and not at all if the helper is gone by
    // then.
    if (moveEnd) moveEnd();
    s->SetAniParam(FollowRoleAniDefine::Attack);
    s->DelayRecycle();
  });
}

void FollowRole::DelayRecycle() { StartRoutine(DelayRecycleRoutine()); }

engine::Routine FollowRole::DelayRecycleRoutine() {
  co_await engine::Wait(1.0f);
  Recycle();
}

void FollowRole::SetAni(std::string_view aniName) { SetCharacterAni(m_animator.get(), m_oldAniName, aniName); }

void FollowRole::SetAniParam(std::string_view name) {
  if (auto* a = m_animator.get()) a->SetTrigger(name);
}

void FollowRole::Recycle() { Pool::Instance()->Recycle(&gameObject()); }
