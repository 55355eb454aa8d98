#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
class CapsuleCollider;
class Rigidbody;
}  // namespace engine

enum class GirlState : int { None = 0, Move = 1, Wait = 2 };

struct GirlAniDefine {
  static constexpr const char* Idle = "Idle";
  static constexpr const char* Run_1 = "Run_1";
  static constexpr const char* Run_2 = "Run_2";
  static constexpr const char* TurnRound = "TurnRound";
  static constexpr const char* Jump = "Jump";
  static constexpr const char* GetCaught = "GetCaught";
  static constexpr const char* Dead = "Dead";
};

// The girl the monster chases: runs the road's waypoints at her own speed, catches herself
// when the player comes within reach, and escapes when she waits too long at the end.
class Girl : public engine::Component {
  ENGINE_COMPONENT(Girl)
 public:
  // Written by the level manager's intro.
  GirlState m_GirlState = GirlState::None;
  bool m_isEnd = false;

  void Init();
  void GameStart();
  void SetAni(std::string_view aniName, bool ignoreOldAni);
  void Jump();
  void BeGrab();
  void SetLeave();
  void MoveEnd(engine::Vector3 pos1, engine::Vector3 pos2);
  void MoveToEnd();

  engine::Animator* animator() const;
  int wpsIndex() const { return m_wpsIndex; }
  float speed() const { return m_speed; }
  const std::string& oldAniName() const { return m_oldAniName; }

  void Update() override;

 private:
  engine::Routine leave();
  engine::Routine EndWaitTime();
  engine::Routine followTarget();
  void Run();

  engine::Ref<engine::Animator> m_animator;
  int m_wpsIndex = 0;
  engine::Vector3 m_MoveDir;
  float m_speed = 7;
  engine::Ref<engine::CapsuleCollider> m_box;
  engine::Vector3 m_pos1, m_pos2;
  std::string m_oldAniName;
};

// The rag-doll copy of the girl: hangs from the player's hand, then is thrown.
class Girlbuwawa : public engine::Component {
  ENGINE_COMPONENT(Girlbuwawa)
 public:
  engine::Ref<engine::Rigidbody> RigPelvis;
  engine::Ref<engine::Rigidbody> RigHead;

  void Init();
  void SetState(bool follow);
  // The throw: the body rides the throw's path (kinematic), head and limbs dangle from it.
  void OpenKinematic();
  // The end of the throw's path: the whole doll falls free and settles on ground of its own.
  void Land();
  // What the throw moves: the body, or the root when the template has none.
  engine::Transform& flyer();
  // The body's height over the ground when the throw's path ends: she comes down on her feet.
  static constexpr float kLandHeight = 0.6f;
  void Remove();
  bool isFollow() const { return m_isFollow; }

  void Update() override;

 private:
  std::vector<engine::Ref<engine::Rigidbody>> m_rigArr;
  bool m_collected = false;
  bool m_isFollow = false;
};
