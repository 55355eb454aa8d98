#pragma once
// Tweens of engine UI values that the engine's shortcuts reach through accessor methods.
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace ui_tweens {

// The image's fill amount; the image is the target, so Tweens::Kill(&image) ends it.
inline engine::TweenHandle Fill(engine::Image& img, float to, float duration) {
  return engine::Tween::Property(
      img, engine::TweenValueKind::Float,
      [](engine::Object& o) { return engine::TweenValue::Of(static_cast<engine::Image&>(o).fillAmount); },
      [](engine::Object& o, const engine::TweenValue& v) { static_cast<engine::Image&>(o).SetFillAmount(v.AsFloat()); },
      engine::TweenValue::Of(to), duration);
}

}  // namespace ui_tweens
