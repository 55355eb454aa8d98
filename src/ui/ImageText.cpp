/*
 * Sizes text by scaling its transform. Each text change reapplies the size rule, which divides the
 * requested size by the font's native line height, or shrinks to the original width when best fit
 * is on.
 */
#include "src/ui/ImageText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(ImageText, engine::Text) { fields.Add("fontLineHeight", &ImageText::fontLineHeight); }

static int CharCount(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;  // UTF-8 lead bytes
  return n;
}

void ImageText::Awake() {
  rect = dynamic_cast<engine::RectTransform*>(&transform());
  if (engine::RectTransform* r = rect.get()) originWidth = r->rect().width;
  NFontSize(fontSize);
}

void ImageText::OnEnable() {
  if (engine::RectTransform* r = rect.get()) originWidth = r->rect().width;
}

void ImageText::SetText(std::string_view value) {
  engine::Text::SetText(value);
  NFontSize(fontSize);
}

void ImageText::NFontSize(int value) {
  if (value <= 1 || fontLineHeight <= 0) return;
  float scale = static_cast<float>(value) / fontLineHeight;
  float wanted = static_cast<float>(CharCount(text)) * static_cast<float>(fontSize) * 0.5f;
  engine::RectTransform* r = rect.get();
  // With 10 characters at size 40 the estimate is 200; an original width of 100 gives scale 0.5,
  // and the rect widens to 200 so it still covers 100.
  if (resizeTextForBestFit && wanted > 0 && originWidth < wanted) {
    scale = originWidth / wanted;
    if (r) r->SetSizeDelta({originWidth / scale, fontLineHeight});
  }
  transform().SetLocalScale({scale, scale, 1});
}
