#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

// Registers a UI component whose serialised fields are private: the class declares
// `static void DescribeFields(FieldTable<T>&)` and this defines its type record around it.
#define ENGINE_UI_REGISTER_COMPONENT(T, Base) \
  const ::engine::TypeInfo& T::StaticType() { \
    static const ::engine::TypeInfo info = ::engine::MakeTypeInfo<T, Base>(#T, &T::DescribeFields); \
    return info; \
  } \
  static const ::engine::TypeRegistrar<T> T##_registrar; \
  void T::DescribeFields([[maybe_unused]] ::engine::FieldTable<T>& fields)

namespace engine {

class RectTransform;

// Something a canvas draws: an image or a text. `raycastTarget` graphics take pointer events
// for their object and its parents.
class Graphic : public Component {
  ENGINE_COMPONENT(Graphic)
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The colour drawn: `color` times the tint of a control that targets this graphic.
  Color drawColor() const { return color * m_tint; }
  // Fills the kind-specific part of `d` (whose rectangle and alpha are set); false skips it.
  virtual bool Emit(UIDraw& d) const = 0;

 protected:
  Graphic() = default;

 private:
  friend class UISystem;
  Color m_tint{1, 1, 1, 1};
};

}  // namespace engine
