#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Drags `content` inside `viewport` (its own rectangle when none) along the enabled axes and
// keeps it covering the viewport: content smaller than the viewport rests at its top (or
// left) edge. After a drag the content glides on and slows down when `inertia` is on.
// Put a Mask on the viewport to clip the content.
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  ENGINE_COMPONENT(ScrollRect)
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  UIEvent<Vector2> onValueChanged;  // the normalized position

  // 0 = left / bottom, 1 = right / top.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 p);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
  Vector2 velocity() const { return m_velocity; }
  void StopMovement() { m_velocity = {}; }

  void OnBeginDrag(const PointerEventData&) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData&) override;
  void LateUpdate() override;
  void OnDisable() override {
    m_dragging = false;
    m_velocity = {};
  }

 private:
  RectTransform* view() const;
  // Content and viewport bounds in the viewport's space.
  bool Bounds(Rect& contentBounds, Rect& viewBounds) const;
  // Moves the content by `delta` in the viewport's space.
  void MoveContent(Vector2 delta);
  // The move that brings the content back inside the rules.
  Vector2 Correction() const;
  bool m_dragging = false;
  Vector2 m_velocity;
};

}  // namespace engine
