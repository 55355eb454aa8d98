#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "src/game/LevelConfig.h"

class Player;

// What a part does to the player's run when touched: the life and speed it changes, and how
// often (an area changes them on each tick while the player stays inside).
struct PartWorth {
  int life = 0;
  float speed = 0;
  int times = 1;
  bool whileInside = false;
};

// Base of every level piece, on the root of its template. The level manager creates the part,
// sets `layerEnum` and calls SetData; Init runs on the first engine update after creation, in
// creation order. Sensors on child colliders (ColliderCheck) call TriggerFloor / TriggerEnter.
class PartBase : public engine::Component {
  ENGINE_COMPONENT(PartBase)
 public:
  // Layer numbers of the names the parts use.
  static constexpr int kObstacleLayer = 8;
  static constexpr int kPlaneLayer = 9;
  static constexpr int kOtherLayer = 10;

  std::string ResName;
  LayerEnum layerEnum = LayerEnum::Obstacle;

  // Set-up; every override applies the layer rule first (PartBase::Init).
  virtual void Init();
  virtual void TriggerFloor(engine::Collider& other);
  virtual void TriggerEnter(engine::Collider& other);
  virtual void TriggerExit(engine::Collider& other);
  // Copies the record's values. Each kind with values of its own declares
  // SetData(const ItsRecord&), which the table of part kinds calls with a record of its kind;
  // kinds without take this one, which copies nothing.
  void SetData(const PartConfigBase&) {}
  // Destroys the part's object; overrides first give back pooled objects they took.
  virtual void Destroy();
  // What touching the part does to the run; nothing for parts that change neither.
  virtual PartWorth Worth() const;

  // "Obstacle", "Plane", or "Default" (for Default and Skeleton) on the part's object and
  // every active object below it.
  void SetLayer(LayerEnum layer);
  void Hide();
  void Show();
  // The level manager's current player, or none.
  ::Player* Player() const;

  // The layer number a LayerEnum stands for.
  static int LayerOf(LayerEnum layer);
  bool initialized() const { return m_inited; }

  // Parts set up here rather than in Start so that every kind shares one entry point.
  void Start() final;

  // Every part exposes the engine's local transform under the names the exporter reads.
  engine::Vector3 localPosition() const;
  engine::Quaternion localRotation() const;
  engine::Vector3 localScale() const;

 private:
  bool m_inited = false;
};
