/*
 * Switches between child meshes that each carry one baked clip and drives the shown one through
 * its material properties. The constructor indexes and hides the children, Play picks a mesh and
 * resets the clock, and Update advances that clock. SetColor only stores values in the property
 * block, which Update then writes to the current renderer.
 */
#include "src/characters/AniPlay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace {
constexpr float kRandomStartChance = 0.4f;  // so that a crowd does not move in step
}

AniPlay::AniPlay(engine::Transform& target) : m_Own(&target) {
  for (engine::Transform* child : target.children()) {
    engine::MeshRenderer* r = child->gameObject().GetComponentInChildren<engine::MeshRenderer>(true);
    if (!r) continue;
    m_dic[child->name()] = r;
    r->gameObject().SetActive(false);
  }
}

void AniPlay::Play(std::string_view aniName, bool isLoop) {
  // Asking for the current name changes nothing, not even the loop flag or the clock.
  if (aniName == m_curAniName) return;
  // Stored before the lookup, so an unknown name is logged once and not on each repeated call; the
  // previous mesh keeps playing.
  m_curAniName = std::string(aniName);
  auto it = m_dic.find(aniName);
  engine::MeshRenderer* r = it == m_dic.end() ? nullptr : it->second.get();
  if (!r) {
    engine::Log::Error("没有这个动作 " + m_curAniName);
    return;
  }
  r->gameObject().SetActive(true);
  for (auto& [name, other] : m_dic)
    if (engine::MeshRenderer* o = other.get(); o && o != r && o->gameObject().activeSelf())
      o->gameObject().SetActive(false);
  _meshRenderer = r;
  const auto& shared = r->sharedMaterial();
  m_animLen = shared ? shared->GetFloat("_AnimLen") : 0;
  m_temp = engine::Random::Value() < kRandomStartChance ? engine::Random::Range(0.0f, m_animLen) : 0;
  m_isLoop = isLoop;
  m_playOnce = false;
}

void AniPlay::Update(float) {
  if (m_playOnce && !m_isLoop) return;
  engine::MeshRenderer* r = _meshRenderer.get();
  if (!r) return;
  m_temp += engine::Time::deltaTime;
  if (m_animLen <= 0) {
    // A mesh without a length stays on its first pose.
    m_temp = 0;
    m_playOnce = true;
  } else if (m_temp > m_animLen) {
    // The overshoot is carried into the next pass: with a length of 1.0, a time of 1.03 becomes
    // 0.03.
    m_temp -= m_animLen;
    m_playOnce = true;
  }
  m_MaterialPropertyBlock.SetFloat("_Progress", m_animLen > 0 ? m_temp / m_animLen : 0);
  Apply(*r);
}

void AniPlay::SetColor(engine::Color color, engine::Color specularColor, float gloss) {
  m_MaterialPropertyBlock.SetColor("_Color", color);
  m_MaterialPropertyBlock.SetColor("_SpecularColor", specularColor);
  m_MaterialPropertyBlock.SetFloat("_Gloss", gloss);
}

void AniPlay::Apply(engine::MeshRenderer& r) const {
  // Values not set yet are skipped, which leaves the renderer's own ones alone.
  for (const char* name : {"_Progress", "_Gloss"})
    if (const float* v = m_MaterialPropertyBlock.FindFloat(name)) r.SetPropertyFloat(name, *v);
  for (const char* name : {"_Color", "_SpecularColor"})
    if (const engine::Color* c = m_MaterialPropertyBlock.FindColor(name)) r.SetPropertyColor(name, *c);
}
