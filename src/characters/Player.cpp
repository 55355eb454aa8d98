/*
 * Drives the player through a level: sideways steering, five body forms chosen by life, a timed
 * animal skin, and the ending from the finish line to the result. SetData, then Init, then
 * GameStart prepare a run; Data holds its state, and many methods return at once when Data is
 * empty, as it is after Clear. A won ending is a chain of routines and tween callbacks: MoveEnd
 * starts PlayOver, SetSuckCount resumes with StartThrow, and EffectOver, Result and OpenResultUI
 * follow. Changes of life and money go out as messages through GameMain.
 */
#include "src/characters/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/core/Saturate.h"
#include "src/characters/CameraFollow.h"
#include "src/characters/CharacterAni.h"
#include "src/characters/Girl.h"
#include "src/characters/TagName.h"
#include "src/core/AssetPathUtil.h"
#include "src/core/EventMsg.h"
#include "src/core/Pool.h"
#include "src/core/ReferencePool.h"
#include "src/core/UIRoot.h"
#include "src/core/User.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/RunState.h"
#include "src/game/GameMain.h"
#include "src/game/Skins.h"
#include "src/services/SoundMgr.h"
#include "src/ui/MainUI.h"
#include "src/ui/SuckUI.h"
#include "src/services/Vibrator.h"
#include "src/characters/EffectParam.h"
#include "src/characters/Extension.h"

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

ENGINE_REGISTER_COMPONENT(Player, engine::Component) { fields.Add("Mount_R_Hand", &Player::Mount_R_Hand); }

namespace {

// Pointer travel in world units is multiplied by this: a drag of 0.5 moves the player 0.6.
constexpr float kSteerGain = 1.2f;
// The local x offset stays within -1.5 to 1.5, for the pointer and the keys alike.
constexpr float kSteerClamp = 1.5f;
constexpr float kKeySteerSpeed = 4.0f;  // local units per second for the arrow keys
constexpr float kFormFade = 0.3f;
// A form leaves by fading to this colour and enters by fading back from it to kPlain. UpdateAvatar
// compares the live colour with kPlain exactly, which works because Quantize maps 0 to exactly 0.
const Color kFlash{1, 1, 1, 0};
const Color kPlain{0, 0, 0, 0};

// A debug line formatted on the stack: life and speed change many times a run.
[[gnu::format(printf, 1, 2)]] void LogDebugF(const char* format, ...) {
  char line[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the whole text needs, not what fitted. For a text of 200
  // characters the view is cut to the 127 that were written, without the closing zero.
  engine::Log::Debug(std::string_view(line, std::min(static_cast<size_t>(n), sizeof line - 1)));
}

// The emission colour between fade steps is held in 8-bit channels.
Color Quantize(Color c) {
  // Rounds to the nearest of 256 levels after clamping: 0.5 becomes 127.5, then 128, and comes
  // back as about 0.502.
  auto q = [](float v) { return std::round(engine::Mathf::Clamp01(v) * 255.0f) / 255.0f; };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

CameraFollow* RigOf(const engine::Ref<CameraFollow>& rig) { return rig.get(); }

engine::Transform* MainTransform() {
  if (GameMain::HasInstance()) return &GameMain::Instance()->transform();
  return nullptr;
}

MainUI* HUD() {
  if (!UIRoot::HasInstance()) return nullptr;
  return UIRoot::Instance()->FindUI<MainUI>();
}

}  // namespace

Player::Player() = default;
Player::~Player() = default;

// Must run before Init, which places the player at the birth position and skips the diamond
// message and the choice of form while Data is empty.
void Player::SetData(const UnitData& data, Vector3 birthPos, Vector3 endPos) {
  Data = data;
  m_birthPos = birthPos;
  m_endPos_1 = endPos;
}

void Player::SetPause(bool pause) {
  if (Data) Data->IsPause = pause;
}

engine::Animator* Player::animator() const { return m_animator.get(); }
CameraFollow* Player::cameraFollow() const { return m_CameraFollow.get(); }
engine::GameObject* Player::skinGO() const { return m_skinGO.get(); }
Girlbuwawa* Player::girlbuwawa() const { return m_girlbuwawa.get(); }

// Looks up with find so that asking for a form the model lacks returns null and adds no empty
// entry to the dictionary.
engine::SkinnedMeshRenderer* Player::Avatar(int key) const {
  auto it = m_avatarDic.find(key);
  return it == m_avatarDic.end() ? nullptr : it->second.get();
}

// Brings the player to a frozen starting pose and can be called again for another run. The
// animator has to be found first, because the forms are looked up among its children, and the
// forms have to be collected before UpdateAvatar can choose one.
void Player::Init() {
  m_girlbuwawa = nullptr;
  MoveDir = {0, 0, 1};
  m_moveDir = Quaternion::identity();
  // SetCharacterAni skips a state that equals the last one asked for, so a name left from an
  // earlier run could swallow the Idle request below.
  m_oldAniName.clear();

  transform().SetPosition(m_birthPos);
  transform().SetRotation(Quaternion::Euler(0, 0, 0));

  m_cc = GetComponent<engine::CharacterController>();
  // The controller stays off and the body kinematic until GameStart reverses both.
  if (auto* cc = m_cc.get()) cc->SetEnabled(false);
  m_rigidbody = GetComponent<engine::Rigidbody>();
  if (auto* rb = m_rigidbody.get()) {
    rb->useGravity = true;
    rb->isKinematic = true;
  }

  gameObject().SetTag(TagName::Player);

  if (!m_CameraFollow) {
    if (auto* cam = engine::Camera::main()) m_CameraFollow = cam->GetComponent<CameraFollow>();
  }
  if (auto* rig = m_CameraFollow.get()) {
    rig->SetEnabled(true);
    rig->TargetEulerAnglesY = 0;
  }

  // An animator that is known but inactive is only switched on again; otherwise it is searched for
  // afresh, inactive children included.
  if (auto* a = m_animator.get(); a && !a->gameObject().activeSelf()) {
    a->gameObject().SetActive(true);
  } else {
    m_animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  }
  if (auto* a = m_animator.get()) ResetAllTriggers(*a);

  // Keys 1 to 5 are the numbers FormOfLife returns. A child that is missing or has no skinned
  // renderer gets no entry, and later loops simply pass it by.
  m_avatarDic.clear();
  if (auto* a = m_animator.get()) {
    for (int i = 1; i <= 5; ++i) {
      engine::Transform* child = a->transform().Find("GR_Banshee_0" + std::to_string(i));
      if (!child) continue;
      auto* r = child->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
      if (!r) continue;
      r->SetPropertyColor("_EmissionColor", kPlain);
      m_avatarDic[i] = r;
      // Each form is switched on here; UpdateAvatar(false) below then fades out those that do not
      // match the life.
      child->gameObject().SetActive(true);
    }
  }
  WearSkin();

  if (auto* rig = m_CameraFollow.get()) rig->m_target = nullptr;

  SetAni(AniDefine::Idle, false);
  // Adding 0 changes no count but sends the money message, so listeners start with the current
  // total.
  SetDiamond(0, true);
  // Passing false picks the body without starting a run animation, which would replace Idle.
  UpdateAvatar(false);
  // Has to come after SetAni, which sets the speed to 1 when it reaches the animator. The Run
  // request in GameStart sets it going again.
  if (auto* a = m_animator.get()) a->speed = 0;
}

// Releases what Init froze and sets the two values Update waits for, the Move state and Touch.
// Needs SetData and Init first: without Data the physics is released but the run does not begin.
void Player::GameStart() {
  m_rotationing = false;
  m_time = 0;
  m_forward = {0, 0, 1};
  if (auto* cc = m_cc.get()) cc->SetEnabled(true);
  if (auto* rb = m_rigidbody.get()) rb->isKinematic = false;
  if (!Data) return;
  Data->State = PlayerState::Move;
  Data->Touch = true;
  m_isMouseDown = false;
  SetAni(AniDefine::Run, true);
}

void Player::StartFollow(engine::Transform*) {
  if (auto* rig = m_CameraFollow.get()) rig->m_target = &transform();
}

void Player::Update() {
  if (!Data || Data->IsPause || Data->State != PlayerState::Move || !Data->Touch) return;
  Steering();
}

// Turns pointer drags and arrow keys into a local x offset. The drag is relative, so the player
// does not jump to the pointer when a press begins.
void Player::Steering() {
  m_dir = Vector3::zero();
  engine::Transform& tf = transform();
  if (engine::Input::GetMouseButtonDown(0)) {
    m_isMouseDown = true;
    m_startMousePos = engine::Input::mousePosition();
    startX = m_startMousePos.x;
    m_xx = std::numeric_limits<float>::max();
  }
  float x = tf.localPosition().x;
  if (engine::Input::GetMouseButtonUp(0)) {
    m_TouchDirState = TouchDirState::None;
    m_isMouseDown = false;
  } else if (m_isMouseDown) {
    if (engine::Camera* cam = engine::Camera::main()) {
      Vector3 mouse = engine::Input::mousePosition();
      // Both pointer positions are projected at the player's own depth, so their difference is the
      // distance the drag covers at the player, whatever the camera's distance.
      float depth = cam->WorldToScreenPoint(tf.position()).z;
      Vector3 now = cam->ScreenToWorldPoint({mouse.x, mouse.y, depth});
      Vector3 before = cam->ScreenToWorldPoint({m_startMousePos.x, m_startMousePos.y, depth});
      // With x at 1.2 and a drag of 0.5, the sum is 0.5 * 1.2 + 1.2 = 1.8, which is clamped to
      // 1.5.
      x = engine::Mathf::Clamp((now.x - before.x) * kSteerGain + x, -kSteerClamp, kSteerClamp);
      m_xx = x;
      // The reference moves along with the pointer, so a frame adds only its own travel; a fixed
      // reference would add the whole drag again every frame. Travel beyond the clamp is also
      // forgotten, so turning back takes effect at once.
      m_startMousePos = mouse;
    }
  }
  // Desktop players steer the same offset with the arrow keys.
  float keys = (engine::Input::GetKey(engine::Key::Right) ? 1.0f : 0.0f) -
               (engine::Input::GetKey(engine::Key::Left) ? 1.0f : 0.0f);
  // Both keys together give 0 and leave x alone. At 60 frames a second one key moves about 0.067
  // units a frame.
  if (keys != 0) {
    x = engine::Mathf::Clamp(x + keys * kKeySteerSpeed * engine::Time::deltaTime, -kSteerClamp, kSteerClamp);
  }
  // Local y and z are reset to 0 each time, so any other offset written to this transform is lost
  // while steering runs.
  tf.SetLocalPosition({x, 0, 0});
}

// The upper bounds are inclusive: 10 gives form 1, 11 gives form 2, and 41 or more gives form 5.
// The result is always from 1 to 5, which RunAniOfLife relies on for its array index.
int Player::FormOfLife(int life) {
  if (life <= 10) return 1;
  if (life <= 20) return 2;
  if (life <= 30) return 3;
  if (life <= 40) return 4;
  return 5;
}

const char* Player::RunAniOfLife(int life) {
  static constexpr const char* kRuns[] = {AniDefine::Run, AniDefine::Run2, AniDefine::Run3, AniDefine::Run4,
                                          AniDefine::Run5};
  // Forms count from 1 and the array from 0: life 25 is form 3 and takes index 2, Run3.
  return kRuns[FormOfLife(life) - 1];
}

// The argument is a change, not the new life. From life 5, a change of -8 gives -3, which is
// logged as such and then raised to 0 before the message and the avatar see it.
void Player::SetLife(int value) {
  if (!Data) return;
  Data->Life = engine::SatAdd(Data->Life, value);
  LogDebugF("SetLife   %d change %d", Data->Life, value);
  if (Data->Life <= 0) Data->Life = 0;
  GameMain::Instance()->SendMessage(
      ReferencePool::Acquire<EventMsgArgs_Energy>()->Fill(value > 0, Data->Life, PlayerDefine::MaxLife));
  UpdateAvatar(true);
}

// Fades the emission colour over kFormFade seconds. The callbacks hold a Ref and look it up again,
// since the renderer may be gone before the fade ends.
void Player::FadeForm(engine::SkinnedMeshRenderer& r, Color from, Color to, bool hideAtEnd) {
  engine::Ref<engine::SkinnedMeshRenderer> ref(&r);
  auto tween = engine::Tween::FromTo(from, to, kFormFade, [ref](Color c) {
                 if (auto* rr = ref.get()) rr->SetPropertyColor("_EmissionColor", Quantize(c));
               }).SetTarget(&r);
  if (hideAtEnd) {
    tween.OnComplete([ref] {
      if (auto* rr = ref.get()) rr->gameObject().SetActive(false);
    });
  }
}

engine::Routine Player::ShowFormLater(int key, int change) {
  // Waits as long as the outgoing form's fade, so the new body appears when the old one has
  // reached the flash colour and is hidden.
  co_await engine::Wait(kFormFade);
  if (change != m_formChange) co_return;  // a later life change chose again
  auto* r = Avatar(key);
  if (!r) co_return;
  r->gameObject().SetActive(true);
  FadeForm(*r, kFlash, kPlain, false);
}

// Makes the form that matches the life the one shown. Going from life 10 to 11, form 1 fades out
// and is hidden, form 2 is scheduled to appear after that, and the other forms, already hidden,
// are left alone.
void Player::UpdateAvatar(bool ani) {
  if (!Data) return;
  int form = FormOfLife(Data->Life);
  if (ani) {
    // While she is held, the drag parameter is set and the run state is not touched, so a life
    // change does not break off the drag.
    if (Data->IsGrab) {
      if (auto* a = m_animator.get()) a->SetInteger(AniDefine::DragState, 1);
    } else {
      SetAni(RunAniOfLife(Data->Life), true);
    }
  }
  // The fades of an earlier change end here, so that they cannot show or hide a form behind
  // this choice: the body shown is always the one this life selects, alone.
  ++m_formChange;
  for (auto& [key, ref] : m_avatarDic) {
    auto* r = ref.get();
    if (!r) continue;
    // The kill comes before the colour is read, so a new fade starts from where the old one
    // stopped, without a jump.
    engine::Tweens::Kill(r);
    bool shown = r->gameObject().activeSelf();
    Color now = r->GetPropertyColor("_EmissionColor");
    if (shown == (key == form)) {
      // Chosen again while it was flashing out: it settles back.
      if (shown && now != kPlain) FadeForm(*r, now, kPlain, false);
      continue;
    }
    if (key == form) {
      StartRoutine(ShowFormLater(key, m_formChange));
    } else {
      FadeForm(*r, now, kFlash, true);
    }
  }
}

// The argument is added to the speed, like the change in SetLife.
void Player::SetSpeed(float value) {
  if (!Data) return;
  // A change the road cannot use (not a number, or past float's range) leaves the speed finite.
  if (std::isfinite(value)) Data->Speed = std::min(Data->Speed + value, std::numeric_limits<float>::max());
  // Written as a negated comparison so that a speed that is not a number also fails it and falls
  // back to the minimum.
  if (!(Data->Speed >= PlayerDefine::MinSpeed)) Data->Speed = PlayerDefine::MinSpeed;
  LogDebugF(" 当前速度移动  %g", Data->Speed);
}

// Adds to the run's own count, which never falls below 0. The message carries saved money plus
// that count, while saved money itself stays as it is: 100 saved, 5 held and 3 more sends 108.
void Player::SetDiamond(int value, bool uiRefresh) {
  if (!Data) return;
  Data->Diamond = engine::SatAdd(Data->Diamond, value);
  if (Data->Diamond < 0) Data->Diamond = 0;
  if (uiRefresh) {
    int money = engine::SatAdd(User::Instance()->Data().money, Data->Diamond);
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Money>()->Fill(money));
  }
}

// The animator's speed is restored only when the request reached it; a skipped repeat leaves a
// frozen animator frozen.
void Player::SetAni(std::string_view aniName, bool isCrossFade) {
  engine::Animator* a = m_animator.get();
  if (SetCharacterAni(a, m_oldAniName, aniName, false, isCrossFade ? AniStart::CrossFade : AniStart::Play)) a->speed = 1;
}

// A trigger still set from an earlier run could fire a transition as soon as the animator moves
// again, so Init clears those that are set.
void Player::ResetAllTriggers(engine::Animator& animator) {
  for (const auto& p : animator.parameters()) {
    if (p.type == engine::AnimatorParameterType::Trigger && animator.GetTrigger(p.name)) animator.ResetTrigger(p.name);
  }
}

void Player::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  if (!hit.collider) return;
  engine::GameObject& other = hit.collider->gameObject();
  // Only objects tagged Car that have a rigidbody are knocked, among them the pieces HitCheck tags
  // once they are loose. The push is small, forward and slightly up, with a random sideways part.
  if (!other.CompareTag(TagName::Car)) return;
  auto* body = other.GetComponent<engine::Rigidbody>();
  if (!body) return;
  Vector3 force{engine::Random::Range(-0.05f, 0.05f), 0.01f, 0.04f};
  body->AddForceAtPosition(force, other.transform().position(), engine::ForceMode::Impulse);
}

// A form's face and limbs are renderers below its body; the animal hides them all.
void Player::SetFormsDrawn(bool on) {
  std::vector<engine::MeshRenderer*> renderers;
  for (auto& [key, ref] : m_avatarDic) {
    auto* r = ref.get();
    if (!r) continue;
    renderers.clear();
    r->gameObject().GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
    // Switches the renderers, not the objects' active flags, because UpdateAvatar uses those flags
    // to mark the chosen form. Life can thus change under the animal, and turning the renderers on
    // again shows the right body.
    for (auto* each : renderers) each->SetEnabled(on);
  }
}

void Player::WearSkin() {
  if (auto* a = m_animator.get()) Skins::Paint(a->transform(), Skins::Worn());
}

// Hides the body forms and puts a pooled animal under the player for five seconds. An empty name
// or missing Data changes nothing.
void Player::ChangeSkin(std::string_view skinName) {
  if (skinName.empty() || !Data) return;
  SetFormsDrawn(false);
  // A second animal replaces the first, which goes back to the pool.
  if (auto* old = m_skinGO.get()) Pool::Instance()->Recycle(old);
  m_skinGO = nullptr;
  if (engine::GameObject* skin = Pool::Instance()->Get(AssetPathUtil::GetPlayerPath(skinName))) {
    m_skinGO = skin;
    skin->transform().SetParent(&transform());
    skin->transform().SetLocalPosition(Vector3::zero());
    skin->transform().SetLocalRotation(Quaternion::identity());
    if (auto* a = skin->GetComponentInChildren<engine::Animator>()) a->Play("run");
  }
  SetSpeed(PlayerDefine::CHANGESKIN_SPEED);
  Data->IsSkin = true;
  // The earlier animal's timer must go first, or it would end the new animal before its own five
  // seconds are up.
  m_skinTimer.Cancel();
  m_skinTimer = engine::Timers::After(5.0f, [this] {
                  SetSpeed(-PlayerDefine::CHANGESKIN_SPEED);
                  SkinReset();
                }).SetOwner(this);
  AddEffectChangeGO();
}

// Ends the animal, whether its time ran out, the finish was reached or the level is cleared.
// Cancelling the timer first keeps it from firing later, after an early end.
void Player::SkinReset() {
  m_skinTimer.Cancel();
  if (Data) Data->IsSkin = false;
  SetFormsDrawn(true);
  AddEffectChangeGO();
  if (auto* skin = m_skinGO.get()) Pool::Instance()->Recycle(skin);
  m_skinGO = nullptr;
}

void Player::AddEffectChangeGO() {
  engine::GameObject* fx = Pool::Instance()->Get("Effect/effect_change");
  if (!fx) return;
  fx->SetActive(true);
  // The parent is set before the local values, since they are measured from it.
  fx->transform().SetParent(&transform());
  fx->transform().SetLocalPosition({0, 0.2f, 0});
  fx->transform().SetLocalScale({1, 1, 1});
}

// Shows or hides each decoration by its kind. A Box needs the Move state and a life above 120, so
// 121 can show it and 120 cannot, and it gives way to the Cup when the door type is kSand. The Gun
// appears once the finish is reached.
void Player::UpdateDecorate() {
  if (!Data) return;
  constexpr int kSand = 2;
  for (auto& [kind, ref] : m_decorateDic) {
    engine::Transform* point = ref.get();
    if (!point) continue;
    bool show;
    if (Data->Life > 120 && kind == Decorate::Box && Data->State == PlayerState::Move) {
      show = Data->DoorType != kSand;
    } else if (kind == Decorate::Gun) {
      show = Data->IsEnd;
    } else if (kind == Decorate::Cup) {
      show = Data->DoorType == kSand;
    } else {
      show = false;
    }
    // Touches the active flag only when it really changes.
    if (point->gameObject().activeSelf() != show) point->gameObject().SetActive(show);
  }
}

// Takes the run apart. The throw is killed first so that its completion cannot start EffectOver,
// and the routines are stopped so that no waiting step of the ending resumes. Data goes last,
// because SkinReset still writes to it.
void Player::Clear() {
  m_throwSeq.Kill();
  m_throwSeq = {};
  if (auto* v = m_victory.get()) Pool::Instance()->Recycle(v);
  m_victory = nullptr;
  RemoveEffectAbsorb();
  StopAllRoutines();
  m_skinTimer.Cancel();
  // A level torn down while an animal is worn must not leave the body forms hidden.
  if (m_skinGO) SkinReset();
  m_decorateDic.clear();
  RemowBuwawa();
  Data.reset();
}

// The timer's callback captures this object, so it must not outlive it.
void Player::OnDestroy() { m_skinTimer.Cancel(); }

// ---- end of the level ----

void Player::SpawnGrabEffectAndDoll() {
  engine::Transform* main = MainTransform();
  // Falls back to the player's own position when no hand mount is set.
  Vector3 hand = Mount_R_Hand ? Mount_R_Hand->position() : transform().position();
  if (engine::GameObject* fx = Pool::Instance()->Get("Effect/effect_grab")) {
    fx->SetActive(true);
    fx->transform().SetParent(main);
    fx->transform().SetPosition(hand);
    fx->transform().SetLocalScale({1, 1, 1});
  }
  // Without a loaded template the doll reference stays as it was, so callers have to check it, as
  // StartThrow does.
  auto dollTemplate = RunState::ragDollTemplate();
  engine::GameObject* doll = dollTemplate ? engine::Instantiate(*dollTemplate) : nullptr;
  if (!doll) {
    engine::Log::Error("Player: the rag-doll template is not loaded");
    return;
  }
  doll->SetActive(true);
  doll->transform().SetParent(main, false);
  m_girlbuwawa = doll->GetComponent<Girlbuwawa>();
  if (auto* g = m_girlbuwawa.get()) g->Init();
}

// Differs from AddBuwawa in that the effect and the doll appear 0.3 seconds after the grab
// animation is requested. IsGrab is set at once, so UpdateAvatar already keeps to the drag.
void Player::AddBuwawa2() {
  if (!Data) return;
  Data->IsGrab = true;
  SetAni(AniDefine::Grab, true);
  if (auto* a = m_animator.get()) a->SetInteger(AniDefine::DragState, 1);
  StartRoutine(grab());
}

engine::Routine Player::grab() {
  co_await engine::Wait(0.3f);
  SpawnGrabEffectAndDoll();
}

void Player::AddBuwawa() {
  if (!Data) return;
  Data->IsGrab = true;
  SetAni(AniDefine::Grab, true);
  SpawnGrabEffectAndDoll();
}

// Also clears the reference, so a second call does nothing.
void Player::RemowBuwawa() {
  if (auto* g = m_girlbuwawa.get()) g->Remove();
  m_girlbuwawa = nullptr;
}

void Player::RemoveEffectAbsorb() {
  if (auto* fx = m_effect_absorb.get()) fx->Remove();
  m_effect_absorb = nullptr;
}

// Starts the ending at the finish line. Leaving the Move state stops the steering, and IsEnd is
// what Result later takes as a win.
void Player::MoveEnd(float posX) {
  if (!Data) return;
  Data->State = PlayerState::None;
  engine::Log::Info(" 主角移动到终点 ");
  Data->Touch = false;
  Data->IsEnd = true;
  if (MainUI* hud = HUD()) {
    if (engine::GameObject* energy = hud->Energy()) energy->SetActive(false);
  }
  // Lets go of the player as the camera's target, since PlayOver moves the camera with tweens.
  if (auto* rig = m_CameraFollow.get()) rig->m_target = nullptr;
  if (Data->IsSkin) SkinReset();
  float delay = 0;
  // A grab 0.1 seconds old delays the ending by the full 0.4 seconds, not by the remainder; one a
  // second old does not delay it.
  if (RunState::grabbed() && engine::Time::realtimeSinceStartup - RunState::grabTime() <= 0.4f) delay = 0.4f;
  StartRoutine(PlayOver(delay, posX));
}

// Sets the player on the finishing x and plays the camera scene before the sucking screen. The
// later steps hang on the camera's tween, so without a camera rig the routine stops after placing
// the player.
engine::Routine Player::PlayOver(float time, float posX) {
  co_await engine::Wait(time);
  if (RunState::grabbed()) SetAni(AniDefine::Inhale, true);
  Vector3 pos = transform().position();
  pos.x = posX;
  transform().SetPosition(pos);
  if (auto* rb = m_rigidbody.get()) rb->isKinematic = true;
  CameraFollow* rig = RigOf(m_CameraFollow);
  if (!rig) co_return;
  // The callback runs half a second later and holds Refs, so it can find out that the player or
  // the camera has gone.
  engine::Ref<Player> self(this);
  engine::Ref<CameraFollow> rigRef(rig);
  engine::Tween::Move(rig->transform(), {pos.x, 1.5f, pos.z}, 0.5f).OnComplete([self, rigRef, pos] {
    Player* p = self.get();
    CameraFollow* r = rigRef.get();
    if (!p || !r) return;
    // The doll is removed from the hand as the real girl is set there. Her origin goes 0.85 below
    // the hand.
    p->RemowBuwawa();
    if (Girl* girl = RunState::girl()) {
      Vector3 hand = p->Mount_R_Hand ? p->Mount_R_Hand->position() : p->transform().position();
      girl->transform().SetRotation(Quaternion::Euler(0, -60, 0));
      girl->transform().SetPosition(hand + Vector3{0.04f, -0.85f, 0});
      girl->SetAni(GirlAniDefine::GetCaught, false);
    }
    r->transform().SetRotation(Quaternion::Euler(10, -240, 0));
    r->transform().SetPosition({pos.x - 1.3f, 1.5f, pos.z + 3});
    if (engine::GameObject* fx = Pool::Instance()->Get("Effect/effect_absorb")) {
      // Kept so that RemoveEffectAbsorb can end the effect when the throw starts or the level is
      // cleared.
      p->m_effect_absorb = fx->GetComponent<EffectParam>();
      fx->SetActive(true);
      engine::Transform* at = p->transform().Find("xishouEffectPos");
      fx->transform().SetParent(at ? at : &p->transform());
      fx->transform().SetLocalPosition(Vector3::zero());
      fx->transform().SetLocalRotation(Quaternion::identity());
      fx->transform().SetLocalScale({1, 1, 1});
    }
    // The camera has just been cut to a new place and now turns from -240 to -209 degrees. The
    // sucking screen opens at the end of that turn, and the ending then rests until SetSuckCount
    // is called.
    engine::Tween::Rotate(r->transform(), {7, -209, 0}, 0.5f).OnComplete([] {
      if (MainUI* hud = HUD()) hud->HideProgress();
      if (UIRoot::HasInstance()) {
        if (SuckUI* suck = UIRoot::Instance()->FindUI<SuckUI>()) suck->Show();
      }
    });
  });
}

// Each step of the multiple adds 5 units to a base of 6: 1 gives 6, 3 gives 16, and 10 or more
// gives 51.
float Player::ThrowDistance(float multiple) { return 6 + (engine::Mathf::Clamp(multiple, 1.0f, 10.0f) - 1) * 5; }

void Player::SetSuckCount(int value, float delayThrow) {
  if (!Data) return;
  // Both divisions drop their remainder: life 37 and a count of 5 give 3 + 2 = 5. The multiple
  // sets the throw's distance, limited to 10 there, and the reward, where it is not limited.
  Data->Multiple = static_cast<float>(Data->Life / 10 + value / 2);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", Data->Multiple);
  engine::Log::Info(std::string("  倍数  ") + buf);
  StartRoutine(StartThrow(delayThrow));
}

// Moves the camera aside, swaps the girl for the doll and sends the doll along its path. The order
// matters: the doll needs the girl's position before she leaves.
engine::Routine Player::StartThrow(float time) {
  RemoveEffectAbsorb();
  co_await engine::Wait(time);
  CameraFollow* rig = RigOf(m_CameraFollow);
  Vector3 me = transform().position();
  if (rig) {
    engine::Tween::Move(rig->transform(), {me.x + 4.8f, 5.3f, me.z - 5}, 0.5f);
    engine::Tween::Rotate(rig->transform(), {22.4f, -40, 0}, 0.5f);
  }
  co_await engine::Wait(0.2f);
  SetAni(AniDefine::Throw, true);
  co_await engine::Wait(0.2f);
  // PlayOver removed the doll from the hand, so a new one is made here when none exists.
  if (!m_girlbuwawa) AddBuwawa();
  Girlbuwawa* doll = m_girlbuwawa.get();
  if (!doll) co_return;
  doll->gameObject().SetActive(true);
  if (Girl* girl = RunState::girl()) {
    doll->transform().SetPosition(girl->transform().position());
    doll->transform().SetRotation(girl->transform().rotation());
    girl->SetLeave();
  }
  doll->SetState(false);
  co_await engine::Wait(0.1f);
  // The doll and Data are looked up again because either may have gone during the wait.
  doll = m_girlbuwawa.get();
  if (!doll || !Data) co_return;

  // The waits since the camera's tweens began add up to 0.5 seconds, the length of those tweens,
  // so this is about where the camera comes to rest.
  Vector3 startPos = rig ? rig->transform().position() : Vector3::zero();
  engine::Transform& dt = doll->flyer();
  float startZ = dt.position().z;
  float y0 = dt.position().y;
  engine::Ref<engine::Transform> dollRef(&dt);
  engine::Ref<CameraFollow> rigRef(rig);
  engine::Ref<Player> self(this);
  // Forward travel is even over two seconds, while height rises 1.3 in the first second and falls
  // to the landing height in the second. With a multiple of 3 the doll covers 16 units, 8 a
  // second. The handle is kept so that Clear can kill the flight.
  m_throwSeq =
      engine::Sequence::Create()
          .Append(engine::Tween::MoveZ(dt, startZ + ThrowDistance(Data->Multiple), 2.0f).SetEase(engine::Ease::Linear))
          .Insert(0.0f, engine::Tween::MoveY(dt, y0 + 1.3f, 1.0f).SetEase(engine::Ease::OutCirc))
          .Insert(1.0f, engine::Tween::MoveY(dt, Girlbuwawa::kLandHeight, 1.0f).SetEase(engine::Ease::InCirc))
          .SetLoops(1)
          .OnUpdate([dollRef, rigRef, startPos, startZ] {
            auto* d = dollRef.get();
            auto* r = rigRef.get();
            if (!d || !r) return;
            // The camera follows only the distance flown along z, so the rise and fall of the doll
            // stay visible.
            r->transform().SetPosition(startPos + Vector3{0, 0, d->position().z - startZ});
          })
          .OnComplete([self] {
            Player* p = self.get();
            if (!p) return;
            if (Girlbuwawa* d = p->m_girlbuwawa.get()) d->Land();
            p->StartRoutine(p->EffectOver());
          });
  doll->OpenKinematic();
}

engine::Routine Player::EffectOver() {
  // Leaves the doll two seconds to settle after Land before the camera turns back to the player.
  co_await engine::Wait(2.0f);
  Vector3 me = transform().position();
  if (CameraFollow* rig = RigOf(m_CameraFollow)) {
    engine::Tween::Move(rig->transform(), {me.x - 3, 3.1f, me.z + 5}, 0.5f).SetEase(engine::Ease::OutCirc);
    engine::Tween::Rotate(rig->transform(), {5.3f, 146, 0}, 0.5f).SetEase(engine::Ease::OutCirc);
  }
  co_await engine::Wait(0.5f);
  if (engine::GameObject* fx = Pool::Instance()->Get("Effect/effect_victory")) {
    // Kept so that Clear can return it to the pool.
    m_victory = fx;
    fx->SetActive(true);
    fx->transform().SetParent(transform().parent(), true);
    fx->transform().SetPosition(transform().position() + Vector3{0, 5, 0});
    fx->transform().SetLocalScale({1, 1, 1});
  }
  // The 1 is the wait in seconds before the result message, not a score.
  Result(1);
}

// Closes the run for a win and a loss alike; IsEnd, set by MoveEnd, tells them apart, and only a
// win is paid.
void Player::Result(float time) {
  if (!Data) return;
  Data->Touch = false;
  if (auto* rb = m_rigidbody.get()) rb->isKinematic = true;
  Data->State = PlayerState::None;
  engine::Log::Info("............Result............");
  if (Data->IsEnd) {
    GameData& saved = User::Instance()->Data();
    // The reward replaces the run's diamond count. A multiple of 5 with an AddReward of 20 gives
    // 50 + 20 = 70, which is then added to the saved money.
    Data->Diamond = engine::SatAdd(engine::SatFloor(Data->Multiple * 10.0), saved.AddReward);
    saved.money = engine::SatAdd(saved.money, Data->Diamond);
  }
  StartRoutine(OpenResultUI(time));
}

engine::Routine Player::OpenResultUI(float time) {
  Extension::Shake(Vibrator::Instance(), Vibration::MEDIUM);
  // Decided before the wait, and Data is checked again after it, because the reward is read from
  // there.
  bool won = Data && Data->IsEnd;
  if (won) {
    engine::Log::Info(".......win");
    SetAni(AniDefine::Win, true);
    SoundExtension::PlaySound(SoundMgr::Instance(), "victory");
  } else {
    SetAni(AniDefine::Fail, true);
    SoundExtension::PlaySound(SoundMgr::Instance(), "fail");
  }
  GameLevelMgr::Instance()->GameOver();
  co_await engine::Wait(time);
  if (won && Data) {
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Result>()->Fill(true, Data->Diamond, 0));
    // Sends the saved money alone: Result has already added the reward, so adding Diamond as
    // SetDiamond does would count it twice.
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Money>()->Fill(User::Instance()->Data().money));
  } else {
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Result>()->Fill(false, 0, 0));
  }
}
