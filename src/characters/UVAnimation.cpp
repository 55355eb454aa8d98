/*
 * Scrolls a texture by moving its material's offset each frame. Awake finds the renderer and tints
 * it, Start applies the default tiling and offset, and Update advances the offset from there, so
 * changing uvDefaultOffset later has no effect on a running scroll.
 */
#include "src/characters/UVAnimation.h"

#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

ENGINE_REGISTER_COMPONENT(UVAnimation, engine::Component) {
  fields.Add("pauseTimer", &UVAnimation::pauseTimer);
  fields.Add("uvDefaultTiling", &UVAnimation::uvDefaultTiling);
  fields.Add("uvDefaultOffset", &UVAnimation::uvDefaultOffset);
  fields.Add("uvOffsetSpeed", &UVAnimation::uvOffsetSpeed);
  fields.Add("matDefaultColor", &UVAnimation::matDefaultColor);
}

void UVAnimation::Awake() {
  engine::MeshRenderer* r = GetComponent<engine::MeshRenderer>();
  _renderer = r;
  if (!r) {
    SetEnabled(false);
    return;
  }
  r->material().SetColor("_TintColor", matDefaultColor);
}

void UVAnimation::Start() {
  engine::MeshRenderer* r = _renderer.get();
  if (!r) return;
  m_offset = uvDefaultOffset;
  m_tiling = uvDefaultTiling;
  engine::Material& m = r->material();  // the renderer's own copy, freed with it
  m.mainTextureOffset = m_offset;
  m.mainTextureScale = m_tiling;
}

void UVAnimation::Update() {
  engine::MeshRenderer* r = _renderer.get();
  // With zero speed on both axes the material is left untouched.
  if (!r || (uvOffsetSpeed.x == 0 && uvOffsetSpeed.y == 0)) return;
  float dt = pauseTimer ? engine::Time::deltaTime : engine::Time::unscaledDeltaTime;
  // An offset of 0.95 moved by 0.1 becomes 1.05 and wraps to 0.05, which looks the same on a
  // repeating texture.
  m_offset = {Wrap(m_offset.x + uvOffsetSpeed.x * dt), Wrap(m_offset.y + uvOffsetSpeed.y * dt)};
  r->material().mainTextureOffset = m_offset;
}
