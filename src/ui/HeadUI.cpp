/*
 * Drives two kinds of character label. The first lives in UI space: each frame it projects the
 * target's head through the main camera, converts that point through the UI camera and glides
 * towards it, while also showing a value as a fill and popping up signed changes. The second is a
 * number plate placed directly in the world. Both tolerate unset views by checking each reference
 * before use.
 */
#include "src/ui/HeadUI.h"

#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/core/UIRoot.h"
#include "src/ui/UITweens.h"

ENGINE_REGISTER_COMPONENT(HeadUI, engine::Component) {
  fields.Add("m_offest", &HeadUI::m_offest);
  fields.Add("m_txt", &HeadUI::m_txt);
  fields.Add("m_buffTxt", &HeadUI::m_buffTxt);
  fields.Add("m_TipsText", &HeadUI::m_TipsText);
  fields.Add("m_img", &HeadUI::m_img);
}
ENGINE_REGISTER_COMPONENT(HeadNumUI, engine::Component) { fields.Add("m_txt", &HeadNumUI::m_txt); }

void HeadUI::Awake() {
  for (auto* t : {m_txt.get(), m_buffTxt.get(), m_TipsText.get()})
    if (t) t->SetText("");
  if (engine::Image* img = m_img.get()) img->SetFillAmount(0);
  engine::Canvas* c = GetComponent<engine::Canvas>();
  if (!c) c = gameObject().AddComponent<engine::Canvas>();
  c->overrideSorting = true;
}

// The target's head on the screen, carried into UI space through the UI camera.
bool HeadUI::TargetPoint(engine::Vector3& out) const {
  engine::Transform* target = m_target.get();
  engine::Camera* main = engine::Camera::main();
  if (!target || !main) return false;
  engine::Vector3 s = main->WorldToScreenPoint(target->position() + m_offest);
  // A fixed depth keeps the label's distance from the UI camera independent of how far the target
  // is from the main camera.
  s.z = 1;
  engine::Camera* ui = UIRoot::HasInstance() ? UIRoot::Instance()->UICamera.get() : nullptr;
  out = ui ? ui->ScreenToWorldPoint(s) : engine::Vector3(s.x, s.y, 0);
  return true;
}

void HeadUI::SetFlowTarget(engine::Transform* target) {
  m_target = target;
  // Jumps straight to the new target, so the label doesn't slide across the screen from its old
  // place; Update smooths the movement from then on.
  if (TargetPoint(m_pos)) transform().SetPosition(m_pos);
}

void HeadUI::Update() {
  if (!TargetPoint(m_pos)) return;
  // Covers a share of the remaining gap: at 60 frames per second 16/60, about 27 percent per
  // frame.
  transform().SetPosition(engine::Vector3::Lerp(transform().position(), m_pos, 16 * engine::Time::deltaTime));
}

void HeadUI::SetNum(int v) {
  // The bar is full at 50: 25 fills half and 80 is clamped to full, though the text still shows
  // 80.
  if (engine::Image* img = m_img.get())
    ui_tweens::Fill(*img, engine::Mathf::Clamp01(static_cast<float>(v) / 50.0f), 0.2f).SetEase(engine::Ease::Linear);
  if (engine::Text* t = m_buffTxt.get()) t->SetText(std::to_string(v));
}

void HeadUI::FlyNum(int value) {
  if (value == 0) return;
  engine::Text* tips = m_TipsText.get();
  if (!tips) return;
  // Stops the earlier popup first, so that two tweens don't move the same text.
  m_tweener.Kill();
  tips->SetText("");
  if (auto* r = dynamic_cast<engine::RectTransform*>(&tips->transform())) r->SetAnchoredPosition({150, 0});
  if (value < 0) {
    tips->color = engine::Color(1, 0, 0, 1);
    tips->SetText(std::to_string(value));
  } else {
    tips->color = engine::Color(0, 1, 0, 1);
    tips->SetText("+" + std::to_string(value));
  }
  // The text may be destroyed during the 0.4 s, so the callback holds a Ref and checks it again.
  engine::Ref<engine::Text> ref(tips);
  m_tweener = engine::Tween::LocalMoveY(tips->transform(), 50, 0.4f).OnComplete([ref] {
    if (engine::Text* t = ref.get()) t->SetText("");
  });
}

void HeadUI::Show() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}
void HeadUI::Hide() {
  if (gameObject().activeSelf()) gameObject().SetActive(false);
}


void HeadNumUI::FlowTarget(engine::Transform* target, engine::Vector3 offset) {
  m_target = target;
  transform().SetParent(nullptr);
  if (target) transform().SetPosition(target->position() + offset);
  // At this scale 40 local units span one world unit.
  transform().SetLocalScale({0.025f, 0.025f, 0.025f});
}

void HeadNumUI::SetNum(int v) {
  if (engine::Text* t = m_txt.get()) t->SetText(std::to_string(v));
}

void HeadNumUI::Show() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}
void HeadNumUI::Hide() {
  if (gameObject().activeSelf()) gameObject().SetActive(false);
}
