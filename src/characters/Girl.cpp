/*
 * Runs the girl through a level and handles the rag doll that replaces her in the player's hand.
 * Girl::Update moves her along RunState's waypoints and tests the catch by her distance to the
 * player along z; a catch switches off her capsule, parks her far away after a short wait and has
 * the player create the doll. MoveEnd opens the other path: a timed routine sends her off and
 * moves the camera if she is still uncaught. The doll copies the hand's position until it is
 * released, then its pelvis is moved by the throw until Land gives it back to physics.
 */
#include "src/characters/Girl.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "src/characters/CameraFollow.h"
#include "src/characters/CharacterAni.h"
#include "src/characters/Player.h"
#include "src/characters/TagName.h"
#include "src/game/RunState.h"

using engine::Quaternion;
using engine::Vector3;

ENGINE_REGISTER_COMPONENT(Girl, engine::Component) {}

ENGINE_REGISTER_COMPONENT(Girlbuwawa, engine::Component) {
  fields.Add("RigPelvis", &Girlbuwawa::RigPelvis);
  fields.Add("RigHead", &Girlbuwawa::RigHead);
}

namespace {
constexpr float kCatchReach = 1.0f;
constexpr float kTurnFactor = 0.1f;

Player* OwnPlayer() { return RunState::player(); }
CameraFollow* RigOfPlayer() {
  Player* p = OwnPlayer();
  return p ? p->cameraFollow() : nullptr;
}
}  // namespace

engine::Animator* Girl::animator() const { return m_animator.get(); }

// Works as a reset as well as a first setup. Routines and tweens left over from an earlier run are
// stopped before she is placed, since they could still move her away from the start afterwards.
void Girl::Init() {
  StopAllRoutines();
  if (!m_box) m_box = GetComponent<engine::CapsuleCollider>();
  if (auto* box = m_box.get()) box->SetEnabled(true);
  m_wpsIndex = 0;
  if (!m_animator) m_animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  engine::Tweens::Kill(&transform());
  transform().SetRotation(Quaternion::Euler(0, 180, 0));
  transform().SetPosition({0, 0, -0.45f});
  SetAni(GirlAniDefine::Idle, false);
  m_speed = PlayerDefine::SpeedGirl;
  m_GirlState = GirlState::None;
}

void Girl::GameStart() {
  m_GirlState = GirlState::Move;
  m_isEnd = false;
}

void Girl::Update() {
  if (auto* a = m_animator.get()) {
    // A normalizedTime above 1 means Run_1 has played through once. She is then turned from 180
    // degrees to face along +z and set at the spot from which Run_2 carries on.
    if (a->currentStateName() == GirlAniDefine::Run_1 && a->normalizedTime() > 1) {
      transform().SetRotation(Quaternion::Euler(0, 0, 0));
      transform().SetPosition({-1, 0, 0.16f});
      SetAni(GirlAniDefine::Run_2, false);
    }
  }
  if (m_GirlState == GirlState::Move || m_GirlState == GirlState::Wait) Run();
  // MoveEnd sets the state to None, so m_isEnd keeps the catch open while she stands at the end.
  // The grabbed() test stops a second catch.
  if ((m_GirlState == GirlState::Move || m_isEnd) && !RunState::grabbed()) {
    if (Player* p = RunState::player()) {
      // Only z counts, so a sideways offset does not matter: with the girl at z 20.9 and the
      // player at z 20, the gap of 0.9 is a catch.
      if (std::fabs(transform().position().z - p->transform().position().z) < kCatchReach) BeGrab();
    }
  }
}

void Girl::Run() {
  engine::Transform& tf = transform();
  // A waypoint counts as passed by z alone, and at most one is passed per call. The new direction
  // is taken from where she stands, not from the old waypoint.
  if (tf.position().z > RunState::Waypoint(m_wpsIndex).z) {
    ++m_wpsIndex;
    m_MoveDir = (RunState::Waypoint(m_wpsIndex) - tf.position()).normalized();
  }
  // Each call closes a tenth of the gap to m_MoveDir, so she rounds a bend in a curve instead of
  // snapping to it. The length test keeps a vector without a usable direction out of SetForward.
  Vector3 forward = Vector3::Lerp(tf.forward(), m_MoveDir, kTurnFactor);
  if (forward.sqrMagnitude() > 1e-8f) tf.SetForward(forward);
  tf.SetPosition(tf.position() + tf.forward() * m_speed * engine::Time::deltaTime);
}

void Girl::BeGrab() {
  RunState::Grab();
  // Wait still lets Run move her, so she keeps pace until leave() parks her 0.3 seconds later, the
  // same delay after which Player::grab creates the doll.
  m_GirlState = GirlState::Wait;
  if (auto* box = m_box.get()) box->SetEnabled(false);
  SetLeave();
  if (Player* p = RunState::player()) p->AddBuwawa2();
}

void Girl::SetLeave() { StartRoutine(leave()); }

engine::Routine Girl::leave() {
  co_await engine::Wait(0.3f);
  transform().SetPosition({1000, 1000, 1000});
  m_GirlState = GirlState::None;
}

void Girl::Jump() { SetAni(GirlAniDefine::Jump, true); }

// The two points are only stored here; MoveToEnd uses them if she gets away. State None stops Run
// at once.
void Girl::MoveEnd(Vector3 pos1, Vector3 pos2) {
  m_pos1 = pos1;
  m_pos2 = pos2;
  m_isEnd = true;
  m_GirlState = GirlState::None;
  StartRoutine(EndWaitTime());
}

engine::Routine Girl::EndWaitTime() {
  co_await engine::Wait(PlayerDefine::GIRL_END_WAIT_TIME);
  // A catch during the wait has already started its own sequence, so the escape must not begin.
  if (RunState::grabbed()) co_return;
  Vector3 here = transform().position();
  Vector3 goal{here.x + 4.5f, 14.6f, here.z - 5};
  MoveToEnd();
  if (CameraFollow* rig = RigOfPlayer()) {
    rig->m_target = nullptr;
    // The callback runs half a second later, when she may be destroyed, so it holds a Ref and
    // tests it instead of capturing this.
    engine::Ref<Girl> self(this);
    engine::Tween::Move(rig->transform(), goal, 0.5f).OnComplete([self] {
      if (Girl* g = self.get()) g->StartRoutine(g->followTarget());
    });
    engine::Tween::Rotate(rig->transform(), {43, -26, 0}, 0.5f);
  }
  // The result message waits 4 seconds, which leaves room for the camera: 0.5 to move out, 2 of
  // waiting in followTarget and 0.5 to move back make 3.
  if (Player* p = OwnPlayer()) p->Result(4);
}

void Girl::MoveToEnd() {
  const Vector3 points[] = {m_pos1, m_pos2};
  engine::PathOptions options;
  options.resolution = 10;
  options.lookAhead = 0.001f;
  engine::Tween::Path(transform(), points, 5.5f, options);
}

engine::Routine Girl::followTarget() {
  co_await engine::Wait(2.0f);
  // Player and rig are looked up after the wait, because either may have gone in those two
  // seconds.
  Player* p = OwnPlayer();
  CameraFollow* rig = RigOfPlayer();
  if (!p || !rig) co_return;
  Vector3 me = p->transform().position();
  engine::Tween::Move(rig->transform(), {me.x - 1.3f, 1.5f, me.z + 3}, 0.5f);
  engine::Tween::Rotate(rig->transform(), {7, -209, 0}, 0.5f);
}

void Girl::SetAni(std::string_view aniName, bool ignoreOldAni) {
  SetCharacterAni(m_animator.get(), m_oldAniName, aniName, ignoreOldAni);
}

// ---- rag doll ----

void Girlbuwawa::Init() {
  // Init can run again on the same doll; the flag keeps its bodies from being added to m_rigArr
  // twice.
  if (!m_collected) {
    m_collected = true;
    std::vector<engine::Rigidbody*> bodies;
    gameObject().GetComponentsInChildren<engine::Rigidbody>(bodies, true);
    for (auto* b : bodies) {
      b->gameObject().SetTag(TagName::Buwawa);
      m_rigArr.emplace_back(b);
    }
  }
  if (auto* pelvis = RigPelvis.get()) {
    pelvis->constraints = engine::kFreezePosition;
    pelvis->isKinematic = false;
  }
  if (auto* head = RigHead.get()) head->isKinematic = true;
  if (engine::Transform* ground = transform().Find("Ground")) ground->gameObject().SetActive(false);
  transform().SetRotation(Quaternion::Euler(90, 0, 0));
  SetState(true);
}

void Girlbuwawa::SetState(bool follow) {
  m_isFollow = follow;
  if (follow) {
    if (auto* head = RigHead.get()) head->transform().SetRotation(Quaternion::Euler(-20, 20, 0));
  }
}

void Girlbuwawa::OpenKinematic() {
  if (auto* head = RigHead.get()) head->isKinematic = false;
  if (auto* pelvis = RigPelvis.get()) {
    // The freeze set by Init has to go before Land makes the pelvis dynamic again, or the doll
    // would hang in the air instead of falling.
    pelvis->constraints = engine::kFreezeNone;
    pelvis->isKinematic = true;
  }
}

void Girlbuwawa::Land() {
  engine::Transform& body = flyer();
  if (engine::Transform* ground = transform().Find("Ground")) {
    // The throw moves the pelvis and not the root, so the ground is put under the pelvis in world
    // space. Its rotation is reset because it would otherwise tilt with the turned root.
    Vector3 at = body.position();
    ground->SetPosition({at.x, -0.5f, at.z});
    ground->SetRotation(Quaternion::identity());
    ground->gameObject().SetActive(true);
  }
  if (auto* pelvis = RigPelvis.get()) pelvis->isKinematic = false;
}

engine::Transform& Girlbuwawa::flyer() {
  auto* pelvis = RigPelvis.get();
  return pelvis ? pelvis->transform() : transform();
}

// SetState(false) has to come before a throw, or this would put the root back at the hand every
// frame.
void Girlbuwawa::Update() {
  if (!m_isFollow) return;
  Player* p = RunState::player();
  if (!p || !p->Mount_R_Hand) return;
  transform().SetPosition(p->Mount_R_Hand->position() + Vector3{0, 0, -0.4f});
}

void Girlbuwawa::Remove() {
  m_isFollow = false;
  engine::Destroy(&gameObject());
}
