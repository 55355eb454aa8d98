#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "src/parts/PartBase.h"

namespace engine {
class SpriteRenderer;
}

// A slot machine: running into it pauses the run, the reels spin, a tap after 1.5 s stops
// them on the combination decided at set-up, and the run resumes 3 s after the tap.
class PartLottery : public PartBase {
  ENGINE_COMPONENT(PartLottery)
 public:
  enum class ClickState : int { None = 0, Over = 1 };

  // One reel, turned about its local x axis face by face.
  class Item {
   public:
    Item(engine::Transform* tf, float speed, int n);
    engine::Ref<engine::Transform> m_tf;
    float m_speed = 0;
    int m_n = 1;
    int m_num = 0;
    engine::Quaternion m_targetRotation;
    bool IsStop = false;
    bool IsUpdate = true;

    // Face k (0..6) sits at Euler(-(60k mod 360), 0, 0); faces 0 and 6 coincide.
    static engine::Quaternion FaceRotation(int k);
    void Update(float dt);
  };

  static constexpr float kPromptDelay = 1.5f;
  static constexpr float kFinishDelay = 3.0f;

  void Init() override;
  void TriggerFloor(engine::Collider& other) override;
  void TriggerEnter(engine::Collider& other) override;
  void Destroy() override;
  void Update() override;

  using PartBase::SetLayer;
  // Every active object under "target" on the named layer.
  void SetLayer(const std::string& layerName);

  // Decides the combination and prize for a draw r in [0, 1] and sets the reels up for it
  // (set-up draws r = 1 - a uniform random value).
  void Decide(float r);

  const std::vector<Item>& items() const { return m_lst; }
  int money() const { return m_money; }
  bool hit() const { return m_hit; }
  ClickState clickState() const { return m_clickState; }
  bool promptShown() const;

 private:
  engine::Routine Finish();

  engine::Ref<engine::GameObject> m_target;
  engine::Ref<engine::GameObject> m_Camera;
  engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
  bool m_hit = false;
  int m_money = 0;
  std::vector<Item> m_lst;
  ClickState m_clickState = ClickState::None;
  float m_time = 0;
  int m_num = 0;
};
