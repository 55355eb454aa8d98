#pragma once
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace engine {
class RectTransform;
}

// A text that draws at its font's native line height and scales itself to the requested size.
class ImageText : public engine::Text {
  ENGINE_COMPONENT(ImageText)
 public:
  float fontLineHeight = 0;  // the font's native line height in pixels; 0: no font
  float originWidth = 0;
  engine::Ref<engine::RectTransform> rect;

  void Awake() override;
  void OnEnable() override;
  // Stores the text, then applies the size rule.
  void SetText(std::string_view value) override;
  // The size rule for a wanted font size.
  void NFontSize(int value);
};
