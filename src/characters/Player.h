#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Animator;
class CharacterController;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine
class CameraFollow;
class Girlbuwawa;
class EffectParam;

enum class PlayerState : int { None = 0, Move = 1, MoveEnd = 2, MoveResultEnd = 3 };

enum class TouchDirState : int { None = 0, Left = 1, Right = 2 };

enum class Decorate : int { Box = 0, Gun = 1, Cup = 2 };

// The run's numbers; a fresh one per level.
struct UnitData {
  int ID = 1;
  int Sex = 1;
  int Diamond = 0;
  int Life = 0;
  PlayerState State = PlayerState::None;
  bool IsEnd = false;
  float Speed = 0;
  float Multiple = 1;
  bool IsPause = false;
  bool Touch = true;
  float MoveProgress = 0;
  int CurGoldSwith = 0;
  int DoorType = 0;  // a door kind; 2 is the sand door
  bool Dead = false;
  bool Buff = false;
  bool BeforeGetBuff = false;
  bool IsSkin = false;
  bool IsGrab = false;
};

struct PlayerDefine {
  static constexpr float MAX_X = 1.0f;
  static constexpr float CAMERA_MAX_X = 0.66f;
  static constexpr float SpeedGirl = 7.0f;
  static constexpr float Speed = 6.5f;
  static constexpr float MinSpeed = 6.5f;
  static constexpr int Life = 0;
  static constexpr int MaxLife = 50;
  static constexpr float BuffTime = 15.0f;
  static constexpr float CAMERA_DISTANCE = 30.0f;
  static constexpr float CAMERA_DISTANCE_TIME = 1.5f;
  static constexpr float GIRL_END_WAIT_TIME = 1.5f;
  static constexpr int SUCKMAX = 10;
  static constexpr float CHANGESKIN_SPEED = 0.8f;
};

struct AniDefine {
  static constexpr const char* Idle = "Idle";
  static constexpr const char* TVClimbed = "TVClimbed";
  static constexpr const char* Run = "Run";
  static constexpr const char* Run2 = "Run2";
  static constexpr const char* Run3 = "Run3";
  static constexpr const char* Run4 = "Run4";
  static constexpr const char* Run5 = "Run5";
  static constexpr const char* Grab = "Grab";
  static constexpr const char* Drag = "Drag";
  static constexpr const char* Inhale = "Inhale";
  static constexpr const char* Throw = "Throw";
  static constexpr const char* Wait = "Wait";
  static constexpr const char* Win = "Win";
  static constexpr const char* Fail = "Fail";
  static constexpr const char* DragState = "DragState";
};

struct AniParam {
  static constexpr const char* WalkToTake = "WalkToTake";
  static constexpr const char* WalkToDance = "WalkToDance";
  static constexpr const char* ToWalk = "ToWalk";
};

// The monster the player steers. It rides the level manager's carrier and only moves its own
// local x; it owns the run's numbers and plays the end-of-level sequence.
//
// The members, run numbers and constants named by the game's design are all kept here under
// those names, also where nothing reads them yet (AniParam, SUCKMAX, the camera distances,
// UnitData's MoveProgress or CurGoldSwith...): the class stays a faithful match of that
// design, and a later feature finds them where it expects them.
class Player : public engine::Component {
  ENGINE_COMPONENT(Player)
 public:
  Player();
  ~Player() override;

  // Set by SetData, dropped by Clear.
  std::optional<UnitData> Data;
  engine::Ref<engine::Transform> Mount_R_Hand;
  engine::Vector3 MoveDir{0, 0, 1};

  void SetData(const UnitData& data, engine::Vector3 birthPos, engine::Vector3 endPos);
  void Init();
  void GameStart();
  void StartFollow(engine::Transform* tf);

  void SetLife(int value);
  void SetSpeed(float value);
  void SetDiamond(int value, bool uiRefresh);
  void SetAni(std::string_view aniName, bool isCrossFade);
  static void ResetAllTriggers(engine::Animator& animator);
  void UpdateAvatar(bool ani);

  // The shop's skin worn (the saved one) on every body; a level's start puts it on.
  void WearSkin();
  // An animal met on the road: the monster runs as it for a while.
  void ChangeSkin(std::string_view skinName);
  void SkinReset();
  void AddEffectChangeGO();
  void UpdateDecorate();
  void Clear();

  // End of the level.
  void AddBuwawa2();
  void AddBuwawa();
  void RemowBuwawa();
  void RemoveEffectAbsorb();
  void MoveEnd(float posX);
  void SetSuckCount(int value, float delayThrow);
  void Result(float time);

  engine::Animator* animator() const;
  // Pause through the run data (network loss, lottery).
  void SetPause(bool pause);
  bool paused() const { return Data && Data->IsPause; }

  // The body form a life shows (1..5) and its run animation.
  static int FormOfLife(int life);
  static const char* RunAniOfLife(int life);

  // Follow camera rig, form table and skin, for the HUD, tests and the bot.
  CameraFollow* cameraFollow() const;
  engine::SkinnedMeshRenderer* Avatar(int key) const;
  engine::GameObject* skinGO() const;
  Girlbuwawa* girlbuwawa() const;
  const std::string& oldAniName() const { return m_oldAniName; }
  // Distance along +z the rag doll flies for a multiplier.
  static float ThrowDistance(float multiple);

  void Update() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
  void OnDestroy() override;

 private:
  void Steering();
  void FadeForm(engine::SkinnedMeshRenderer& r, engine::Color from, engine::Color to, bool hideAtEnd);
  engine::Routine grab();
  engine::Routine PlayOver(float time, float posX);
  engine::Routine StartThrow(float time);
  engine::Routine EffectOver();
  engine::Routine OpenResultUI(float time);
  engine::Routine ShowFormLater(int key, int change);
  void SpawnGrabEffectAndDoll();
  void SetFormsDrawn(bool on);

  engine::Vector3 m_birthPos;
  engine::Vector3 m_endPos_1;
  engine::Vector3 m_startMousePos;
  bool m_isMouseDown = false;
  engine::Ref<CameraFollow> m_CameraFollow;
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::CharacterController> m_cc;
  engine::Ref<engine::Rigidbody> m_rigidbody;
  std::map<int, engine::Ref<engine::SkinnedMeshRenderer>> m_avatarDic;
  int m_formChange = 0;  // counts UpdateAvatar calls; a pending show of an older one gives up
  std::map<Decorate, engine::Ref<engine::Transform>> m_decorateDic;
  engine::Ref<Girlbuwawa> m_girlbuwawa;
  engine::Sequence m_throwSeq;
  engine::Ref<EffectParam> m_effect_absorb;
  engine::Ref<engine::GameObject> m_victory;
  std::string m_oldAniName;
  engine::Ref<engine::GameObject> m_skinGO;
  engine::TimerHandle m_skinTimer;

  TouchDirState m_TouchDirState = TouchDirState::None;
  float startX = 0;
  float m_speed = 0;
  float m_xx = 0;
  float m_angle = 0;
  engine::Quaternion m_endQuat;
  engine::Quaternion m_moveDir;
  bool m_rotationing = false;
  float m_time = 0;
  engine::Vector3 m_forward{0, 0, 1};
  engine::Vector3 m_dir;
};
