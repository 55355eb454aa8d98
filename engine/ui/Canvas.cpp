/*
 * Works out how many screen pixels one reference pixel covers and ties a canvas to the rectangle
 * it drives. Awake and OnEnable store the canvas in its RectTransform's m_rootCanvas and lay out
 * the tree, and that layout calls back for scaleFactor() and referenceSize(). The factor comes
 * from the CanvasScaler on the same object, reached through m_scaler. Canvas groups stand apart:
 * they are read by walking up the parents at each query.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas, Component) {
  fields.Add("renderMode", &Canvas::renderMode)
      .Add("worldCamera", &Canvas::worldCamera)
      .Add("planeDistance", &Canvas::planeDistance)
      .Add("overrideSorting", &Canvas::overrideSorting)
      .Add("sortingOrder", &Canvas::sortingOrder);
}

ENGINE_REGISTER_COMPONENT(CanvasScaler, Component) {
  fields.Add("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Add("referenceResolution", &CanvasScaler::referenceResolution)
      .Add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .Add("scaleFactor", &CanvasScaler::scaleFactor);
}

ENGINE_REGISTER_COMPONENT(CanvasGroup, Component) {
  fields.Add("alpha", &CanvasGroup::alpha)
      .Add("interactable", &CanvasGroup::interactable)
      .Add("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

bool Canvas::isRootCanvas() const { return dynamic_cast<RectTransform*>(transform().parent()) == nullptr; }

float Canvas::scaleFactor() const {
  const CanvasScaler* s = m_scaler.get();
  if (!s || !s->enabled()) return 1;
  float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  // The cache is keyed on every input of ScaleFor. The keys start at -1, so the first call
  // computes; a new input to ScaleFor needs a key here too, or a stale factor is returned.
  if (w != m_forW || h != m_forH || s->matchWidthOrHeight != m_forMatch || s->referenceResolution.x != m_forRef.x ||
      s->referenceResolution.y != m_forRef.y || static_cast<int>(s->uiScaleMode) != m_forMode ||
      s->scaleFactor != m_forFactor) {
    m_forW = w;
    m_forH = h;
    m_forMatch = s->matchWidthOrHeight;
    m_forRef = s->referenceResolution;
    m_forMode = static_cast<int>(s->uiScaleMode);
    m_forFactor = s->scaleFactor;
    m_scale = s->ScaleFor(w, h);
  }
  return m_scale;
}

Vector2 Canvas::referenceSize() const {
  // The factor comes from the whole screen but the size from the safe rectangle: 1000 safe pixels
  // at factor 2 give 500 reference pixels.
  float s = scaleFactor();
  Rect safe = SafeScreenRect();
  return {safe.width / s, safe.height / s};
}

Camera* Canvas::eventCamera() const { return renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : worldCamera.get(); }

void Canvas::Awake() {
  World::Current().GetSystem<UISystem>().NoteCanvas(this);
  if (CanvasScaler* s = GetComponent<CanvasScaler>()) m_scaler = s;
  if (auto* rt = dynamic_cast<RectTransform*>(&transform())) {
    rt->m_rootCanvas = this;
    rt->ApplyTree();
  }
}

void Canvas::OnEnable() {
  if (auto* rt = dynamic_cast<RectTransform*>(&transform())) {
    // Must come before ApplyTree, because Apply() sizes and scales to the screen only when this is
    // set. OnDisable clears it, so each enable sets it again.
    rt->m_rootCanvas = this;
    rt->ApplyTree();
  }
  World::Current().GetSystem<UISystem>().RegisterCanvas(this);
}

void Canvas::OnDisable() {
  if (auto* rt = dynamic_cast<RectTransform*>(&transform()); rt && rt->m_rootCanvas == this) rt->m_rootCanvas = nullptr;
}

void CanvasScaler::OnEnable() {
  if (Canvas* c = GetComponent<Canvas>()) c->m_scaler = this;
  // The canvas's rectangles change with the factor at once, not only at the next frame.
  if (auto* rt = dynamic_cast<RectTransform*>(&transform()); rt && rt->m_rootCanvas) rt->ApplyTree();
}

void CanvasScaler::OnDisable() {
  if (Canvas* c = GetComponent<Canvas>(); c && c->m_scaler.get() == this) c->m_scaler.reset();
}

float CanvasScaler::ScaleFor(float w, float h) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
  float logW = std::log2(w / referenceResolution.x);
  float logH = std::log2(h / referenceResolution.y);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // Blending logarithms lets opposite ratios cancel. With reference 1080x1920 on a 2160x960 screen
  // the logs are 1 and -1, so a match of 0.5 gives 2^0 = 1.
  return std::exp2(logW + (logH - logW) * m);
}

bool GroupsAllowInteraction(const GameObject& go) {
  for (const GameObject* g = &go; g; g = g->parentObject()) {
    const CanvasGroup* cg = g->GetComponent<CanvasGroup>();
    if (cg && cg->enabled()) {
      if (!cg->interactable) return false;
      // Tested after the group's own interactable, so a group that ignores its parents can still
      // block.
      if (cg->ignoreParentGroups) return true;
    }
  }
  return true;
}

}  // namespace engine
