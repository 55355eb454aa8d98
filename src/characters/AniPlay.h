#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace engine {
class MeshRenderer;
class Transform;
}  // namespace engine

// Plays mesh-baked animations: each direct child of the target holds one animation as a mesh
// whose material reads "_Progress" (0..1 of the clip) and gives its length as "_AnimLen".
// Playing one shows that child and hides the others. A plain object stepped by its owner.
class AniPlay {
 public:
  explicit AniPlay(engine::Transform& target);

  void Play(std::string_view aniName, bool isLoop);
  // Steps on the engine's frame time; the argument is not read.
  void Update(float dt);
  // Applied by the next Update.
  void SetColor(engine::Color color, engine::Color specularColor, float gloss);
  void SetCheckHide(bool on) { m_isCheckHide = on; }

  const std::string& currentAniName() const { return m_curAniName; }
  engine::MeshRenderer* currentRenderer() const { return _meshRenderer.get(); }
  float animLength() const { return m_animLen; }
  float time() const { return m_temp; }
  bool playedOnce() const { return m_playOnce; }
  bool checkHide() const { return m_isCheckHide; }

 private:
  void Apply(engine::MeshRenderer& r) const;

  engine::Ref<engine::Transform> m_Own;
  engine::Ref<engine::MeshRenderer> _meshRenderer;
  std::map<std::string, engine::Ref<engine::MeshRenderer>, std::less<>> m_dic;
  float m_animLen = 0;
  float m_temp = 0;
  bool m_isLoop = false;
  bool m_playOnce = false;
  bool m_isCheckHide = true;
  engine::PropertyBlock m_MaterialPropertyBlock;
  std::string m_curAniName;
};
