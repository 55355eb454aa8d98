#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/core/Routine.h"
#include "src/core/MonoSingleton.h"
#include "src/core/TableData.h"
#include "src/game/LevelConfig.h"

namespace engine {
class Template;
}
class Player;
class Girl;
class PartBase;
class PartPreStart;
class PartEnd;
class PartKindInfo;

// Builds a level from its table row and the level file, keeps the player and the girl, plays
// the intro when a run starts and steers the player's carrier along the road's waypoints.
class GameLevelMgr : public MonoSingleton<GameLevelMgr> {
  ENGINE_COMPONENT(GameLevelMgr)
 public:
  // Scene fog of every level.
  static constexpr float kFogStart = -53.9f;
  static constexpr float kFogEnd = 436.8f;
  // Where the fixed stretches are placed before the road moves the end one.
  static constexpr float kPreStartZ = -4.0f;
  static constexpr float kEndParkZ = 1000.0f;
  static constexpr int kGroupSlots = 20;
  // How far below the level's lowest road or floor a loose piece falls before it is taken out
  // of the physics world and hidden: nothing is left to meet down there.
  static constexpr float kKillDepth = 10.0f;

  // The run's state: other game classes go through RunState (src/game/RunState.h).
  engine::Ref<Player> Own;
  engine::Ref<Girl> girl;
  std::optional<LevelTable> levelTable;
  engine::Ref<engine::GameObject> LevelRoot;
  // The rag-doll template "Player/girl_buwawa", loaded once.
  std::shared_ptr<const engine::Template> Girl_buwawaRes;
  engine::Ref<engine::GameObject> stanceGO;
  std::vector<std::string> SiteAll;
  bool IsBeGrab = false;
  float GrabTime = 0;
  float MoveStartZ = 0;
  float MoveEndZ = 0;

  void Awake() override;
  void Update() override;

  void LoadLevel(int levelID);
  void GameStart();
  void GamePause(bool pause);
  void GameOver();
  void SuckCountEnd(int value);
  void GameRevive(int lift) { (void)lift; }
  void LotteryResult(int v) { (void)v; }

  void AddWps(engine::Vector3 pos);
  // The waypoint, or the zero vector past the end.
  engine::Vector3 GetWpsPos(int index) const;
  void SetEndPrefabPos(engine::Vector3 pos);

  // Read-only views for the HUD, tools, tests and benchmarks.
  int levelID() const { return m_levelID; }
  const std::vector<engine::Vector3>& wps() const { return m_wps; }
  // Changes whenever the waypoints do (unique across instances): what was worked out from them
  // holds while it stays the same.
  uint64_t wpsVersion() const { return m_wpsVersion; }
  int wpsIndex() const { return m_wpsIndex; }
  engine::Vector3 moveDir() const { return m_MoveDir; }
  const std::vector<engine::Ref<PartBase>>& allPart() const { return m_allPart; }
  engine::GameObject* decorateGO() const { return m_decorateGO.get(); }
  PartPreStart* partPreStart() const;
  PartEnd* partEnd() const;
  const LevelGroupConfigList* groupLst() const { return m_groupLst ? &*m_groupLst : nullptr; }
  // Replaces the level file (tools and tests); none reloads it from resources at the next load.
  void SetGroupLst(std::optional<LevelGroupConfigList> lst) { m_groupLst = std::move(lst); }
  // The group names the last load picked, in order.
  const std::vector<std::string>& groupNames() const { return m_groupNames; }

 private:
  static uint64_t NextWpsVersion() {
    static uint64_t last = 0;
    return ++last;
  }
  bool LoadGroupLst();
  void ClearLevel();
  void SetFog();
  void SetDecorate();
  void SetSky();
  void PreLoad();
  void CreatePlayer();
  void CreateGirl();
  void CreateLevel();
  void SetKillPlane();
  void CreateParts(const PartKindInfo& kind, const LevelGroupConfig& config, engine::Transform& group);
  PartBase* CreateFixedPart(const std::string& resName, engine::Vector3 localPos, bool keepPlacement);
  void MoveStance();
  void TweenRig(engine::Vector3 euler, engine::Vector3 pos, std::function<void()> moved = {});
  engine::Routine Delay_1();
  engine::Routine Delay_2();
  engine::Routine CameraFollowDelay();

  bool m_preLoad = false;
  int m_levelID = 0;
  std::vector<engine::Ref<PartBase>> m_allPart;
  engine::Ref<engine::GameObject> m_decorateGO;
  std::optional<LevelGroupConfigList> m_groupLst;
  std::vector<std::string> m_groupNames;
  float m_startZ = 0;
  std::vector<engine::Vector3> m_wps;
  uint64_t m_wpsVersion = NextWpsVersion();
  int m_wpsIndex = 0;
  engine::Vector3 m_MoveDir{0, 0, 1};
  engine::Ref<PartPreStart> m_PartPreStart;
  engine::Ref<PartEnd> m_partEnd;
  // The intro's camera tweens: LoadLevel ends them with the routines, so that a completion
  // of the old intro never starts the next step on a new level.
  std::vector<engine::TweenHandle> m_tweens;
};
