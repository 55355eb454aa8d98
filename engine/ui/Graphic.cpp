/*
 * Registers a graphic's colour and raycast flag; rectTransform yields null when the transform is
 * not a rectangle.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Graphic, Component) {
  fields.Add("color", &Graphic::color).Add("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

}  // namespace engine
