/*
 * Runs a three-reel slot machine whose result is fixed before it is touched. Init looks up the
 * child objects and calls Decide, which sets the prize and builds the reels with their stopping
 * symbols. TriggerEnter pauses the player and sets m_hit, which lets Update turn the reels, count
 * down to the prompt and wait for a tap. The tap tells the reels to stop at their symbols and
 * starts Finish, which after its wait clears m_hit and resumes the player.
 */
#include "src/parts/PartLottery.h"

#include <chrono>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "src/characters/Player.h"
#include "src/parts/PartFx.h"

ENGINE_REGISTER_COMPONENT(PartLottery, PartBase) {}

namespace {

const char* const kReels[] = {"target/InvestMaster_laohuji_01/InvestMaste_laohuji_1",
                              "target/InvestMaster_laohuji_01/InvestMaste_laohuji_2",
                              "target/InvestMaster_laohuji_01/InvestMaste_laohuji_3"};
constexpr float kReelSpeeds[] = {180.0f, 260.0f, 360.0f};

int Pick(std::initializer_list<int> set) {
  int i = engine::Random::Range(0, static_cast<int>(set.size()));
  return *(set.begin() + i);
}

}  // namespace

// ---- reels ---------------------------------------------------------------------------

PartLottery::Item::Item(engine::Transform* tf, float speed, int n) : m_tf(tf), m_speed(speed), m_n(n) {}

engine::Quaternion PartLottery::Item::FaceRotation(int k) {
  return engine::Quaternion::Euler(-static_cast<float>((60 * k) % 360), 0, 0);
}

void PartLottery::Item::Update(float dt) {
  engine::Transform* tf = m_tf.get();
  if (!IsUpdate || !tf) return;
  m_targetRotation = FaceRotation(m_num);
  engine::Quaternion now = engine::Quaternion::RotateTowards(tf->localRotation(), m_targetRotation, m_speed * dt);
  tf->SetLocalRotation(now);
  if (engine::Quaternion::Angle(now, m_targetRotation) < 1.0f) {
    // At most one face is passed per call. The number moves on before the stop test, so a reel
    // rests on the face before m_n: with m_n 3 it reaches face 2 at -120 degrees, m_num becomes 3
    // and it stops. Symbol 1 rests on face 6, where m_num wraps from 6 to 1.
    m_num = m_num >= 6 ? 1 : m_num + 1;
    if (IsStop && m_num == m_n) {
      IsUpdate = false;
      PartFx::PlaySound("ernie_2");
    }
  }
}

// ---- machine -------------------------------------------------------------------------

void PartLottery::Init() {
  PartBase::Init();
  if (engine::Transform* t = transform().Find("target")) m_target = &t->gameObject();
  if (engine::Transform* t = transform().Find("Camera")) m_Camera = &t->gameObject();
  if (engine::Transform* t = transform().Find("target/Sprite"))
    m_SpriteRenderer = t->GetComponent<engine::SpriteRenderer>();
  if (engine::SpriteRenderer* s = m_SpriteRenderer.get()) s->gameObject().SetActive(false);
  if (engine::GameObject* c = m_Camera.get()) c->SetActive(false);
  Decide(1.0f - engine::Random::Value());
}

// Splits r into bands: above 0.9, 0.8 and 0.7 give three alike, above 0.6, 0.5 and 0.1 give a
// pair, and the rest gives three different symbols. The comparisons are strict, so r = 0.9 sets 55
// rather than 60; r = 0.3 gives a pair plus a 2, for 30.
void PartLottery::Decide(float r) {
  std::vector<int> symbols;
  if (r > 0.9f) {
    symbols = {2, 2, 2};
    m_money = 60;
  } else if (r > 0.8f) {
    symbols = {3, 3, 3};
    m_money = 55;
  } else if (r > 0.7f) {
    int x = Pick({1, 4, 5, 6});
    symbols = {x, x, x};
    m_money = 50;
  } else if (r > 0.6f) {
    // The third symbol is drawn from the other five, so this pair cannot turn into three alike.
    symbols = {2, 2, Pick({1, 3, 4, 5, 6})};
    m_money = 40;
  } else if (r > 0.5f) {
    symbols = {3, 3, Pick({1, 2, 4, 5, 6})};
    m_money = 35;
  } else if (r > 0.1f) {
    int x = Pick({1, 4, 5, 6});
    symbols = {x, x, 2};
    m_money = 30;
  } else {
    std::vector<int> left = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 3; ++i) {
      int k = engine::Random::Range(0, static_cast<int>(left.size()));
      symbols.push_back(left[static_cast<size_t>(k)]);
      // Removing the drawn symbol keeps the three different, so a zero prize cannot show a pair.
      left.erase(left.begin() + k);
    }
    m_money = 0;
  }

  // Each symbol goes in at a random place of the list built so far.
  std::mt19937 gen(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::vector<int> shuffled;
  for (int s : symbols) {
    // Both bounds are included, so the symbol may also go in after the last one.
    std::uniform_int_distribution<size_t> at(0, shuffled.size());
    shuffled.insert(shuffled.begin() + static_cast<std::ptrdiff_t>(at(gen)), s);
  }

  m_lst.clear();
  for (size_t i = 0; i < 3; ++i) m_lst.emplace_back(transform().Find(kReels[i]), kReelSpeeds[i], shuffled[i]);
}

void PartLottery::SetLayer(const std::string& layerName) {
  int layer = engine::Layers::NameToLayer(layerName);
  engine::GameObject* target = m_target.get();
  if (layer < 0 || !target) return;
  // Walks the tree with an explicit stack. An inactive object is skipped with everything below it,
  // so a hidden prompt sprite keeps its own layer.
  std::vector<engine::Transform*> stack{&target->transform()};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    if (!t->gameObject().activeInHierarchy()) continue;
    t->gameObject().SetLayer(layer);
    for (engine::Transform* c : t->children()) stack.push_back(c);
  }
}

bool PartLottery::promptShown() const {
  engine::SpriteRenderer* s = m_SpriteRenderer.get();
  return s && s->gameObject().activeSelf();
}

void PartLottery::TriggerFloor(engine::Collider&) {}

void PartLottery::TriggerEnter(engine::Collider&) {
  engine::Log::Info("抽奖...");
  if (engine::GameObject* c = m_Camera.get()) c->SetActive(true);
  SetLayer(std::string("Other"));
  if (engine::SpriteRenderer* s = m_SpriteRenderer.get()) s->gameObject().SetActive(false);
  if (::Player* p = Player()) p->SetPause(true);
  m_time = kPromptDelay;
  m_clickState = ClickState::None;
  m_hit = true;
  PartFx::PlaySound("ernie_1");
}

void PartLottery::Update() {
  if (!m_hit) return;
  float dt = engine::Time::deltaTime;
  // Runs before the Over check, because the reels still have to turn to their symbols after the
  // tap.
  for (Item& item : m_lst) item.Update(dt);
  if (m_clickState == ClickState::Over) return;
  if (m_time > 0) {
    m_time -= dt;
    if (m_time < 0)
      if (engine::SpriteRenderer* s = m_SpriteRenderer.get()) s->gameObject().SetActive(true);
  }
  if (promptShown() && engine::Input::GetMouseButtonUp(0)) {
    if (engine::SpriteRenderer* s = m_SpriteRenderer.get()) s->gameObject().SetActive(false);
    for (Item& item : m_lst) item.IsStop = true;
    m_clickState = ClickState::Over;
    StartRoutine(Finish());
  }
}

engine::Routine PartLottery::Finish() {
  // m_hit must stay set through this wait, or Update would stop turning the reels. The slowest
  // reel does a full 360 degrees at 180 per second, about 2 s, so 3 s leaves it time to reach its
  // symbol.
  co_await engine::Wait(kFinishDelay);
  m_hit = false;
  if (::Player* p = Player()) p->SetPause(false);
  if (engine::SpriteRenderer* s = m_SpriteRenderer.get()) s->gameObject().SetActive(false);
  if (engine::GameObject* c = m_Camera.get()) c->SetActive(false);
  engine::Log::Info("m_money    " + std::to_string(m_money));
  if (m_money > 0) {
    PartFx::PlaySound("ernie_3");
    PartFx::AddEffect("effect_revive", transform().parent(), transform().position() + engine::Vector3(0, 0, 2));
  }
}

void PartLottery::Destroy() {
  m_lst.clear();
  PartBase::Destroy();
}
