/*
 * Shows one of several child models as a coin, bobs it, and plays a spin and shrink when it is
 * collected. SetData must come before Init, since Init is where Site picks the child and where the
 * resting height, rotation and scale are recorded. StartPingPong and ResetRotateAndScale go back
 * to those recorded values, and SetCommon and RotateAndScale act on the children found there.
 */
#include "src/parts/PartGold.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "src/core/UIRoot.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/LevelConfig.h"

ENGINE_REGISTER_COMPONENT(PartGold, PartBase) {
  fields.Add("Site", &PartGold::Site);
  fields.Add("Dead", &PartGold::Dead);
}

namespace {
constexpr float kBobHeight = 0.2f;
constexpr float kBobTime = 1.5f;

// The level manager's list of variant names (empty while it has none).
template <class M = GameLevelMgr>
const std::vector<std::string>& SiteAllOf(M* mgr) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<std::string> none;
  if constexpr (requires { mgr->SiteAll; }) return mgr->SiteAll;
  return none;
}
}  // namespace

void PartGold::SetData(const PartGoldConfig& c) { Site = c.Site; }

void PartGold::Init() {
  PartBase::Init();
  const std::vector<std::string>& sites = SiteAllOf(GameLevelMgr::Instance());
  auto siteName = [&](size_t i) -> const std::string* { return i < sites.size() ? &sites[i] : nullptr; };
  engine::Transform& tf = transform();
  for (int i = 0; i < tf.childCount(); ++i) {
    engine::GameObject& child = tf.GetChild(i)->gameObject();
    if (child.name() == "common") m_goldCommon = &child;
    const std::string* want = nullptr;
    // Site counts from 1 and the list from 0, so Site 2 takes sites[1]. Another Site value, or a
    // list that is too short, leaves want null and every child ends up hidden.
    if (Site == 1)
      want = siteName(0);
    else if (Site == 2)
      want = siteName(1);
    else if (Site == 3 && sites.size() > 2)
      want = siteName(2);
    if (want && child.name() == *want) {
      m_target = &child;
      child.SetActive(true);
      continue;
    }
    child.SetActive(false);
  }
  m_oldRotate = tf.rotation();
  m_oldScale = tf.localScale();
  m_Y = tf.localPosition().y;
  StartPingPong();
}

void PartGold::TriggerEnter(engine::Collider&) {}

void PartGold::StartPingPong() {
  // Ends the running bob and returns to m_Y first, so a restart begins at the bottom rather than
  // mid-height; with m_Y at 1.0 the coin moves between 1.0 and 1.2.
  m_bob.Kill();
  engine::Vector3 p = transform().localPosition();
  p.y = m_Y;
  transform().SetLocalPosition(p);
  PingPong(true);
}

// Up over 1.5 s, down over 1.5 s, for ever: one yoyo tween, so a bobbing coin costs nothing
// per leg.
void PartGold::PingPong(bool up) {
  m_bob = engine::Tween::LocalMoveY(transform(), up ? m_Y + kBobHeight : m_Y, kBobTime)
              .SetEase(engine::Ease::Linear)
              .SetLoops(-1, engine::LoopType::Yoyo);
}

engine::Vector3 PartGold::GetPos() const {
  engine::Camera* main = engine::Camera::main();
  if (!main) return transform().position();
  engine::Vector3 screen = main->WorldToScreenPoint(transform().position());
  // The depth at which the UI camera turns the screen point back into a world point. Without a UI
  // camera the caller gets the screen point itself.
  screen.z = 1.0f;
  engine::Camera* ui = UIRoot::HasInstance() ? UIRoot::Instance()->UICamera.get() : nullptr;
  return ui ? ui->ScreenToWorldPoint(screen) : screen;
}

void PartGold::SetCommon(bool bo) {
  if (engine::GameObject* c = m_goldCommon.get()) c->SetActive(bo);
  if (engine::GameObject* t = m_target.get()) t->SetActive(!bo);
}

void PartGold::RotateAndScale() {
  if (engine::GameObject* t = m_target.get(); t && t->activeSelf())
    PlayCollect(*t);
  else if (engine::GameObject* c = m_goldCommon.get(); c && c->activeSelf())
    PlayCollect(*c);
}

void PartGold::PlayCollect(engine::GameObject& child) {
  engine::Transform& tf = transform();
  // Four turns of 0.15 s take 0.6 s, as long as the shrink below, so both end together.
  engine::Tween::Rotate(tf, {0, 360, 0}, 0.15f, engine::RotateMode::Beyond360)
      .SetRelative()
      .SetLoops(4)
      .SetEase(engine::Ease::Linear);
  // The callbacks hold Refs and check them, because the coin or the renderer may be gone by the
  // time a tween calls back.
  engine::Ref<PartGold> self(this);
  engine::Ref<engine::MeshRenderer> renderer(child.GetComponentInChildren<engine::MeshRenderer>(true));
  engine::Tween::Scale(tf, 0.1f, 0.6f)
      .SetEase(engine::Ease::Linear)
      .OnUpdate([self, renderer] {
        PartGold* g = self.get();
        engine::MeshRenderer* r = renderer.get();
        if (g && r) r->SetPropertyFloat("_scale", g->transform().localScale().z);
      })
      .OnComplete([self] {
        if (PartGold* g = self.get()) g->Hide();
      });
}

void PartGold::ResetRotateAndScale() {
  Show();
  transform().SetRotation(m_oldRotate);
  transform().SetLocalScale(m_oldScale);
}
