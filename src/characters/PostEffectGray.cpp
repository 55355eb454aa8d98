/*
 * Collects the images under its object on the first call to Gray, inactive ones presumably among
 * them, and then switches that same set on each call.
 */
#include "src/characters/PostEffectGray.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

ENGINE_REGISTER_COMPONENT(PostEffectGray, engine::Component) {
  fields.Add("grayMaterial", &PostEffectGray::grayMaterial);
}

// Images added below after the first call are not picked up, while destroyed ones are skipped.
void PostEffectGray::Gray(bool bo) {
  if (!m_collected) {
    m_collected = true;
    std::vector<engine::Image*> images;
    gameObject().GetComponentsInChildren<engine::Image>(images, true);
    for (engine::Image* img : images) m_imgArr.emplace_back(img);
  }
  for (const auto& ref : m_imgArr)
    if (engine::Image* img = ref.get()) img->SetMaterialGrey(bo && grayMaterial);
}
