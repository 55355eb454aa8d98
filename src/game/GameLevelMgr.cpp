/*
 * Builds a level's track from its table row and the group file, then runs the intro and moves the
 * player along the waypoints. LoadLevel stops what the last level left running, clears its parts,
 * and sets up scenery, characters, track and kill plane, in that order. GameStart then starts a
 * chain of routines and camera tweens which ends by putting the player on a carrier object,
 * stanceGO. From there Update pushes the carrier towards the waypoints collected by AddWps, while
 * the player's state is Move. The carrier, player and girl outlive a level; the parts and
 * LevelRoot do not.
 */
#include "src/game/GameLevelMgr.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Tags.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/DepthFog.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tween.h"
#include "src/characters/CameraFollow.h"
#include "src/characters/Girl.h"
#include "src/characters/Player.h"
#include "src/core/AssetPathUtil.h"
#include "src/core/Pool.h"
#include "src/core/TableDataMgr.h"
#include "src/core/User.h"
#include "src/game/GameMain.h"
#include "src/game/PartKinds.h"
#include "src/parts/PartBase.h"
#include "src/parts/PartEnd.h"
#include "src/parts/PartPreStart.h"
#include "src/services/SoundMgr.h"

using engine::Vector3;

ENGINE_REGISTER_COMPONENT(GameLevelMgr, engine::Component) {
  fields.Add("SiteAll", &GameLevelMgr::SiteAll);
  fields.Add("MoveStartZ", &GameLevelMgr::MoveStartZ);
}

namespace {

constexpr const char* kLevelGroupName = "LevelGroup";
constexpr const char* kPreStartRes = "prestart";
constexpr const char* kEndRes = "end_1";
constexpr const char* kGirlBuwawaRes = "girl_buwawa";
constexpr float kCarrierY = 0.1f;
// Share of the remaining turn the carrier makes in one MoveStance call.
constexpr float kTurnFactor = 0.1f;
constexpr float kIntroTween = 0.5f;
const Vector3 kBirthPos{0, 0.1f, -3.2f};
const Vector3 kEndPos{0, 0, 150};

// The pool's first-use set: effects, characters and the sound players.
const char* const kPreloadEffects[] = {"effect_getgree", "effect_getred",  "effect_smoke", "effect_grab",
                                       "effect_absorb",  "effect_victory", "effect_change"};
const char* const kPreloadPlayers[] = {"girl", "player_1", "animal_1", "animal_2", "animal_3"};
constexpr const char* kPreloadSound = "SoundRes";

// The level table stores colours without the leading hash, so it is added here. A value that
// cannot be parsed is logged and becomes white, and the level still loads.
engine::Color ParseHtml(const std::string& hex) {
  auto c = engine::Color::Parse("#" + hex);
  if (!c) engine::Log::Error("GameLevelMgr: not a colour: #" + hex);
  return c.value_or(engine::Color::white());
}

engine::Transform* MainTransform() { return GameMain::HasInstance() ? &GameMain::Instance()->transform() : nullptr; }

// Prefers the rig GameMain refers to and falls back to the object tagged as main camera. Callers
// must handle null: there may be no GameMain, no tagged camera, or no CameraFollow on it.
CameraFollow* CameraRig() {
  if (!GameMain::HasInstance()) return nullptr;
  if (CameraFollow* rig = GameMain::Instance()->CameraFollow.get()) return rig;
  engine::GameObject* cam = engine::GameObject::FindWithTag(engine::Tags::MainCamera);
  return cam ? cam->GetComponent<CameraFollow>() : nullptr;
}

void PlaySound(const char* name, bool bg = false, bool loop = false) {
  if (bg)
    SoundExtension::PlayBGSound(SoundMgr::Instance(), name, loop);
  else
    SoundExtension::PlaySound(SoundMgr::Instance(), name, loop);
}

}  // namespace

// Turns and moves the camera rig at the same time over kIntroTween seconds. The handles are kept
// in m_tweens so that LoadLevel can kill them; finished ones are dropped on each call, which keeps
// the list short.
void GameLevelMgr::TweenRig(Vector3 euler, Vector3 pos, std::function<void()> moved) {
  std::erase_if(m_tweens, [](const engine::TweenHandle& h) { return !h.IsActive(); });
  CameraFollow* rig = CameraRig();
  if (!rig) {
    // The intro continues from this callback, so it must run even when there is no camera to move;
    // otherwise the run would never start.
    if (moved) moved();
    return;
  }
  m_tweens.push_back(engine::Tween::Rotate(rig->transform(), euler, kIntroTween));
  auto h = engine::Tween::Move(rig->transform(), pos, kIntroTween);
  // Only the move reports completion. Both tweens last equally long, and a callback on each would
  // run the next step twice.
  if (moved) h.OnComplete(std::move(moved));
  m_tweens.push_back(h);
}

void GameLevelMgr::Awake() {
  if (!InitSingleton()) return;
}

// ---- waypoints ---------------------------------------------------------------------------

void GameLevelMgr::AddWps(Vector3 pos) {
  m_wps.push_back(pos);
  // Each change to the list, here and in LoadLevel, takes a new version number.
  m_wpsVersion = NextWpsVersion();
}

// An index out of range gives the zero vector, which looks like a real position, so callers that
// care must check the index first, as MoveStance does.
Vector3 GameLevelMgr::GetWpsPos(int index) const {
  if (index < 0 || index >= static_cast<int>(m_wps.size())) return Vector3::zero();
  return m_wps[static_cast<size_t>(index)];
}

// CreateLevel parks the end part at kEndParkZ; this puts it at its real place, in world
// coordinates. Does nothing when the level has no end part.
void GameLevelMgr::SetEndPrefabPos(Vector3 pos) {
  if (PartEnd* end = m_partEnd.get()) end->transform().SetPosition(pos);
}

PartPreStart* GameLevelMgr::partPreStart() const { return m_PartPreStart.get(); }
PartEnd* GameLevelMgr::partEnd() const { return m_partEnd.get(); }

// ---- building ----------------------------------------------------------------------------

void GameLevelMgr::LoadLevel(int levelID) {
  m_MoveDir = Vector3::forward();
  m_wpsIndex = 0;
  IsBeGrab = false;
  // The intro is made of routines that start tweens and a tween that starts a routine, so both
  // kinds must be stopped. A leftover of either could start the run in the middle of the new
  // level.
  StopAllRoutines();
  for (const engine::TweenHandle& h : m_tweens) h.Kill();
  m_tweens.clear();
  m_wps.clear();
  m_wpsVersion = NextWpsVersion();
  m_levelID = levelID;
  engine::Log::Info("levelID  " + std::to_string(levelID));

  LoadGroupLst();
  // Must come before LevelRoot is replaced below, because it destroys the root that LevelRoot
  // still points to.
  ClearLevel();

  engine::Transform* main = MainTransform();
  LevelRoot = engine::GameObject::Create("Level_" + std::to_string(levelID), main);

  const LevelTable* row = TableDataMgr::Instance()->GetValue<LevelTable>(levelID);
  // The steps further down read levelTable without checking it, so a missing row ends the load
  // here, with the old level cleared and an empty root in place.
  if (!row) {
    levelTable.reset();
    engine::Log::Error("关卡数据为空 levelID:" + std::to_string(levelID));
    return;
  }
  levelTable = *row;

  if (!Girl_buwawaRes) Girl_buwawaRes = engine::Resources::LoadTemplate(AssetPathUtil::GetPlayerPath(kGirlBuwawaRes));
  // Made once and placed beside LevelRoot, not under it, so clearing a level does not take the
  // carrier away.
  if (!stanceGO) stanceGO = engine::GameObject::Create("stanceGO", main);

  SetFog();
  SetDecorate();
  SetSky();
  PreLoad();
  CreatePlayer();
  CreateGirl();
  CreateLevel();
  // Needs the finished track, since it measures the colliders of the parts CreateLevel has just
  // recorded.
  SetKillPlane();

  PlaySound("bgm1", true, true);
}

// Parses the group file once and keeps it for later levels. After a failure m_groupLst stays
// empty, so the next load tries again, and CreateLevel reports the first group it cannot find.
bool GameLevelMgr::LoadGroupLst() {
  if (m_groupLst) return true;
  auto text = engine::Resources::LoadText(AssetPathUtil::GetLevelConfigPath(kLevelGroupName));
  if (!text) {
    engine::Log::Error("GameLevelMgr: no level file " + AssetPathUtil::GetLevelConfigPath(kLevelGroupName));
    return false;
  }
  std::string error;
  m_groupLst = LevelGroupConfigList::Parse(text->text, text->path, &error);
  if (!m_groupLst) engine::Log::Error(error);
  return m_groupLst.has_value();
}

// Each part gets its own Destroy call while the level root still exists; the root goes afterwards.
// References to parts that are already gone read as null and are just removed.
void GameLevelMgr::ClearLevel() {
  while (!m_allPart.empty()) {
    if (PartBase* part = m_allPart.front().get()) part->Destroy();
    m_allPart.erase(m_allPart.begin());
  }
  if (engine::GameObject* root = LevelRoot.get()) engine::Destroy(root);
  LevelRoot.reset();
  m_PartPreStart.reset();
  m_partEnd.reset();
}

// The fog colour lives in two places: the global render settings, and a DepthFog on the camera's
// child named Fog, which has its own colour in the table. Without a camera only the global part is
// set.
void GameLevelMgr::SetFog() {
  auto& rs = engine::RenderSettings::current();
  rs.fog = true;
  rs.fogColor = ParseHtml(levelTable->FogColor);
  rs.fogMode = engine::FogMode::Linear;
  rs.fogStartDistance = kFogStart;
  rs.fogEndDistance = kFogEnd;
  engine::Transform* cam = nullptr;
  if (CameraFollow* rig = CameraRig()) cam = &rig->transform();
  if (!cam)
    if (engine::GameObject* go = engine::GameObject::FindWithTag(engine::Tags::MainCamera)) cam = &go->transform();
  if (!cam) return;
  if (engine::Transform* fog = cam->Find("Fog"))
    if (auto* depthFog = fog->gameObject().GetComponent<engine::DepthFog>())
      depthFog->fogColor = ParseHtml(levelTable->FogColorCamera);
}

void GameLevelMgr::SetDecorate() {
  // The decoration hangs under the main transform and not under LevelRoot, so ClearLevel does not
  // remove it. It goes before the name is checked, so a level without decoration does not keep the
  // previous one.
  if (engine::GameObject* old = m_decorateGO.get()) engine::Destroy(old);
  m_decorateGO.reset();
  if (levelTable->DecorateRes.empty()) return;
  auto t = engine::Resources::LoadTemplate(AssetPathUtil::GetLevelPrefabPath(levelTable->DecorateRes));
  if (!t) {
    engine::Log::Error("GameLevelMgr: no decoration " + AssetPathUtil::GetLevelPrefabPath(levelTable->DecorateRes));
    return;
  }
  engine::GameObject* go = engine::Instantiate(*t, MainTransform());
  go->transform().SetPosition(Vector3::zero());
  m_decorateGO = go;
}

void GameLevelMgr::SetSky() {
  auto& rs = engine::RenderSettings::current();
  // The material is created once, when there is none; later levels only change its tint.
  if (!rs.skybox) rs.skybox = std::make_shared<engine::Material>("Skybox");
  rs.skybox->SetColor("_Tint", ParseHtml(levelTable->SkyColor));
}

// Fills the pool on the first level by taking 13 objects (7 effects, 5 characters, 1 sound player)
// and handing them all back. Resources that gave null are skipped on the way back.
void GameLevelMgr::PreLoad() {
  if (m_preLoad) return;
  m_preLoad = true;
  Pool* pool = Pool::Instance();
  std::vector<engine::GameObject*> taken;
  for (const char* e : kPreloadEffects) taken.push_back(pool->Get(AssetPathUtil::GetEffectPath(e)));
  for (const char* p : kPreloadPlayers) taken.push_back(pool->Get(AssetPathUtil::GetPlayerPath(p)));
  taken.push_back(pool->Get(kPreloadSound));
  for (auto it = taken.rbegin(); it != taken.rend(); ++it)
    if (*it) pool->Recycle(*it);
}

void GameLevelMgr::CreatePlayer() {
  Player* p = Own.get();
  // The player of the last level is kept if its data has ID 1. Otherwise it goes back to the pool
  // and a new one is fetched; if that fails, Own stays empty and the other methods skip the
  // player.
  if (!p || !p->Data || p->Data->ID != 1) {
    if (p) {
      p->Clear();
      Pool::Instance()->Recycle(&p->gameObject());
    }
    Own.reset();
    engine::GameObject* go = Pool::Instance()->Get(AssetPathUtil::GetPlayerPath("player_" + std::to_string(1)));
    if (!go) return;
    go->SetActive(true);
    Own = go->GetComponent<Player>();
    go->transform().SetParent(MainTransform(), false);
    p = Own.get();
    if (!p) {
      engine::Log::Error("GameLevelMgr: Player/player_1 has no Player");
      return;
    }
  }
  p->Clear();
  UnitData data;
  data.ID = 1;
  data.Life = 0;
  data.Sex = 1;
  // Each point of the saved AddSpeed is worth 0.01 units per second: 25 points add 0.25 to the
  // base speed.
  data.Speed = PlayerDefine::Speed + 0.01f * static_cast<float>(User::Instance()->Data().AddSpeed);
  p->SetData(data, kBirthPos, kEndPos);
  p->Init();
}

void GameLevelMgr::CreateGirl() {
  if (!girl) {
    engine::GameObject* go = Pool::Instance()->Get(AssetPathUtil::GetPlayerPath("girl"));
    if (!go) return;
    go->SetActive(true);
    go->transform().SetParent(MainTransform(), false);
    girl = go->GetComponent<Girl>();
  }
  if (Girl* g = girl.get()) g->Init();
}

// Adds a part that does not come from a group. With keepPlacement the template's own position
// stands and localPos is ignored. Returns null when the template is missing or has no PartBase;
// only a real part is recorded in m_allPart.
PartBase* GameLevelMgr::CreateFixedPart(const std::string& resName, Vector3 localPos, bool keepPlacement) {
  const std::string path = AssetPathUtil::GetLevelPrefabPath(resName);
  auto t = engine::Resources::LoadTemplate(path);
  if (!t) {
    engine::Log::Error("GameLevelMgr: no template " + path);
    return nullptr;
  }
  engine::GameObject* go = engine::Instantiate(*t, &LevelRoot->transform());
  if (!keepPlacement) go->transform().SetLocalPosition(localPos);
  PartBase* part = go->GetComponent<PartBase>();
  if (!part) {
    engine::Log::Error("GameLevelMgr: " + path + " has no part");
    return nullptr;
  }
  m_allPart.emplace_back(part);
  return part;
}

// Places one kind of part for one group. The kind walks its own entries in the config and calls
// back twice: make builds the object with its transform relative to the group, and the second
// callback records the part. A missing template or component is logged and the remaining parts are
// still built.
void GameLevelMgr::CreateParts(const PartKindInfo& kind, const LevelGroupConfig& config, engine::Transform& group) {
  auto make = [&](const PartConfigBase& r) -> engine::GameObject* {
    const std::string path = AssetPathUtil::GetLevelPrefabPath(r.ResName);
    auto t = engine::Resources::LoadTemplate(path);
    if (!t) {
      engine::Log::Error("GameLevelMgr: no template " + path + " in group " + group.gameObject().name());
      return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(*t, &group);
    go->SetActive(true);
    go->transform().SetLocalPosition(r.Pos);
    go->transform().SetLocalRotation(r.Rotation);
    go->transform().SetLocalScale(r.Scale);
    return go;
  };
  kind.Place(config, make, [&](PartBase* part, const PartConfigBase& r) {
    if (!part) {
      engine::Log::Error("GameLevelMgr: " + AssetPathUtil::GetLevelPrefabPath(r.ResName) + " has no " + kind.className());
      return;
    }
    m_allPart.emplace_back(part);
  });
}

void GameLevelMgr::CreateLevel() {
  const LevelTable& row = *levelTable;
  if (auto* road = CreateFixedPart(row.RoadRes, Vector3::zero(), true)) (void)road;
  // The cast gives null if the part is missing or of another type, so users of both references
  // check them.
  m_PartPreStart = dynamic_cast<PartPreStart*>(CreateFixedPart(kPreStartRes, {0, 0, kPreStartZ}, false));
  m_partEnd = dynamic_cast<PartEnd*>(CreateFixedPart(kEndRes, {0, 0, kEndParkZ}, false));

  m_groupNames.clear();
  for (int i = 1; i <= kGroupSlots; ++i) {
    const std::vector<std::string>& slot = row.Group(i);
    if (slot.empty()) continue;
    // One name is drawn at random from each slot that has any. The draw is used as an index, so
    // the upper bound must be exclusive: three names give 0, 1 or 2.
    m_groupNames.push_back(slot[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(slot.size())))]);
  }

  m_startZ = 0;
  for (size_t i = 0; i < m_groupNames.size(); ++i) {
    const std::string& name = m_groupNames[i];
    const LevelGroupConfig* g = m_groupLst ? m_groupLst->GetConfig(name) : nullptr;
    if (!g) {
      // An unknown group ends the building here; the groups placed before it stay.
      engine::Log::Error(" 没有这个组 " + name);
      return;
    }
    if (g->GroupName.empty()) engine::Log::Error("i   " + std::to_string(i) + "  这个组的名字是空的 " + name);
    engine::GameObject* groupGO = engine::GameObject::Create(g->GroupName, &LevelRoot->transform());
    groupGO->transform().SetLocalPosition({0, 0, m_startZ});
    // Groups are laid end to end along z. With lengths 30 and 20 they start at 0 and 30, and
    // m_startZ ends at 50.
    m_startZ += g->Length;
    for (const PartKindInfo* kind : PartKinds::InBuildOrder()) CreateParts(*kind, *g, groupGO->transform());
  }
}

// The lowest solid collider of the roads and floors (the parts on the plane layer).
void GameLevelMgr::SetKillPlane() {
  float lowest = 0;
  bool found = false;
  std::vector<engine::Collider*> colliders;
  for (const engine::Ref<PartBase>& ref : m_allPart) {
    PartBase* part = ref.get();
    if (!part || part->layerEnum != LayerEnum::Plane) continue;
    colliders.clear();
    part->gameObject().GetComponentsInChildren<engine::Collider>(colliders);
    for (const engine::Collider* c : colliders) {
      // Triggers hold nothing up, and colliders on a rigidbody can move, so neither counts as
      // ground.
      if (c->isTrigger || c->attachedRigidbody()) continue;
      float y = c->bounds().min().y;
      // Without the found flag the starting 0 would win over floors that all lie higher, for
      // example at 3. With no floor at all, 0 stays as the ground height.
      if (!found || y < lowest) lowest = y;
      found = true;
    }
  }
  engine::Physics::SetKillPlane(lowest - kKillDepth, &Pool::RecycleOrHide);
}

// ---- the run -----------------------------------------------------------------------------

void GameLevelMgr::GameStart() {
  PlaySound("crawl");
  Player* p = Own.get();
  if (p)
    if (engine::Animator* a = p->animator()) a->speed = 1;
  // Levels 1 and 2 open with two camera moves before Delay_2; later levels go there directly. The
  // player thus starts running about 4.5 seconds after this call in the first case (1.2 + 0.5 +
  // 1.8 + 1.0) and 2.8 in the second.
  if (m_levelID > 2) {
    if (p) p->SetAni(AniDefine::Wait, true);
    if (Girl* g = girl.get()) g->SetAni(GirlAniDefine::Run_1, false);
    StartRoutine(Delay_2());
    return;
  }
  TweenRig({20, -92.5f, 0}, {3.0f, 2.2f, -2.969f});
  StartRoutine(Delay_1());
}

engine::Routine GameLevelMgr::Delay_1() {
  co_await engine::Wait(1.2f);
  // The tween keeps the callback and may outlive this object, so it holds a reference that turns
  // null instead of a bare pointer.
  engine::Ref<GameLevelMgr> self(this);
  TweenRig({20, -16.5f, 0}, {1.2f, 2.2f, -4.9f}, [self] {
    GameLevelMgr* mgr = self.get();
    if (!mgr) return;
    if (Girl* g = mgr->girl.get()) g->SetAni(GirlAniDefine::Run_1, false);
    mgr->StartRoutine(mgr->Delay_2());
  });
}

engine::Routine GameLevelMgr::Delay_2() {
  PlaySound("samsh");
  if (PartPreStart* pre = m_PartPreStart.get()) pre->HideTV();
  co_await engine::Wait(1.8f);
  // The girl starts moving one second before the player does, which gives her a head start.
  if (Girl* g = girl.get()) {
    g->m_GirlState = GirlState::Move;
    g->m_isEnd = false;
  }
  co_await engine::Wait(1.0f);
  TweenRig({20, -15.53f, 0}, {1.67f, 3.7f, -6.0f});
  GameMain::Instance()->SendMessage(EventMsgID::GameStartRun);
  Player* p = Own.get();
  engine::GameObject* stance = stanceGO.get();
  if (p && stance) {
    // The carrier is never reset between levels, so the run starts where the player stands.
    float z = p->transform().position().z;
    // The order matters: z is read before the player changes parent, the carrier is moved there,
    // and then the player's local position is zeroed. From z = -3.2 both end at (0, 0.1, -3.2), so
    // the player does not jump along the track.
    p->transform().SetParent(&stance->transform(), false);
    stance->transform().SetPosition({0, kCarrierY, z});
    stance->transform().SetRotation(engine::Quaternion::identity());
    p->transform().SetLocalPosition(Vector3::zero());
    p->transform().SetLocalRotation(engine::Quaternion::identity());
    p->GameStart();
    StartRoutine(CameraFollowDelay());
  }
  PlaySound("bgm2", true, true);
}

engine::Routine GameLevelMgr::CameraFollowDelay() {
  // As long as kIntroTween, so the last camera tween has its time before the rig begins to follow
  // the carrier. Keep the two values in step.
  co_await engine::Wait(0.5f);
  Player* p = Own.get();
  engine::GameObject* stance = stanceGO.get();
  if (p && stance) p->StartFollow(&stance->transform());
}

void GameLevelMgr::Update() { MoveStance(); }

// Moves the carrier one frame along the track; the player rides on it as its child. Nothing moves
// while the player is paused or in a state other than Move.
void GameLevelMgr::MoveStance() {
  Player* p = Own.get();
  engine::GameObject* stance = stanceGO.get();
  if (!p || !p->Data || !stance || p->Data->IsPause || p->Data->State != PlayerState::Move) return;
  engine::Transform& t = stance->transform();
  const int count = static_cast<int>(m_wps.size());
  // Past the last waypoint the carrier keeps its heading.
  if (m_wpsIndex < count && t.position().z > GetWpsPos(m_wpsIndex).z) {
    // Only z decides whether a waypoint is passed, so the waypoints must be added in order of
    // growing z. At most one is passed per frame.
    Vector3 prev = GetWpsPos(m_wpsIndex);
    ++m_wpsIndex;
    if (m_wpsIndex < count) {
      Vector3 next = GetWpsPos(m_wpsIndex);
      // The heading aims from where the carrier is now, which corrects any drift off the line. The
      // camera angle below uses the line between the two waypoints instead, so it does not depend
      // on that drift.
      m_MoveDir = (next - t.position()).normalized();
      if (CameraFollow* rig = p->cameraFollow())
        rig->TargetEulerAnglesY = engine::Quaternion::LookRotation(next - prev, Vector3::up()).eulerAngles().y;
    }
  }
  // Bends the heading gradually instead of snapping at a waypoint. Facing (0,0,1) with a target of
  // (1,0,0), one call gives (0.1, 0, 0.9), a turn of about 6 degrees.
  Vector3 f = Vector3::Lerp(t.forward(), m_MoveDir, kTurnFactor);
  // A vector of almost no length has no direction to face, so the old heading is kept.
  if (f.sqrMagnitude() > 1e-8f) t.SetForward(f);
  t.SetPosition(t.position() + t.forward() * p->Data->Speed * engine::Time::deltaTime);
}

// ---- hooks -------------------------------------------------------------------------------

void GameLevelMgr::GamePause(bool pause) {
  if (Player* p = Own.get())
    if (p->Data) p->SetPause(pause);
}

void GameLevelMgr::GameOver() { SoundExtension::StopBGSound(SoundMgr::Instance()); }

// Ten or more plays the girl's Dead animation and delays the player's count by half a second; nine
// or less passes the count on at once.
void GameLevelMgr::SuckCountEnd(int value) {
  float delay = 0;
  if (value > 9) {
    if (Girl* g = girl.get()) g->SetAni(GirlAniDefine::Dead, false);
    delay = 0.5f;
  }
  if (Player* p = Own.get()) p->SetSuckCount(value, delay);
}
