/*
 * Moves a content rectangle beneath a viewport by dragging, by gliding after a drag, or to a
 * normalized position. Bounds measures both rectangles in the viewport's local space, and each
 * move passes through MoveContent, which turns a delta in that space into a change of anchored
 * position. OnDrag and LateUpdate move first and then apply Correction to pull the content back to
 * the edges. Dragging feeds m_velocity, which LateUpdate spends once m_dragging is false.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ScrollRect, Component) {
  fields.Add("content", &ScrollRect::content)
      .Add("viewport", &ScrollRect::viewport)
      .Add("horizontal", &ScrollRect::horizontal)
      .Add("vertical", &ScrollRect::vertical)
      .Add("inertia", &ScrollRect::inertia)
      .Add("decelerationRate", &ScrollRect::decelerationRate);
}

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  // Null when this object has a plain Transform, so callers test the result.
  return dynamic_cast<RectTransform*>(&transform());
}

bool ScrollRect::Bounds(Rect& cb, Rect& vb) const {
  RectTransform* c = content.get();
  RectTransform* v = view();
  if (!c || !v) return false;
  vb = v->rect();
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  // The content may be scaled or rotated against the viewport, so its four corners are brought
  // over one by one and boxed; copying its own rect would be wrong then.
  Matrix4x4 toView = v->worldToLocalMatrix();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vector3 w : corners) {
    Vector3 p = toView.MultiplyPoint3x4(w);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  cb = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* c = content.get();
  RectTransform* v = view();
  if (!c || !v || (delta.x == 0 && delta.y == 0)) return;
  Vector3 world = v->TransformVector({delta.x, delta.y, 0});
  // Anchored positions live in the space of the content's parent, so the delta goes from viewport
  // to world to parent. It is a direction, hence no translation is applied.
  Vector3 local = c->parent() ? c->parent()->worldToLocalMatrix().MultiplyVector(world) : world;
  c->SetAnchoredPosition(c->anchoredPosition() + Vector2{local.x, local.y});
}

// A disabled axis keeps a zero fix. With a viewport spanning 0..100, content at 20..320 leaves a
// gap on the left and gets -20, while content at -250..50 leaves one on the right and gets +50.
Vector2 ScrollRect::Correction() const {
  Rect cb, vb;
  if (!Bounds(cb, vb)) return {};
  Vector2 fix;
  if (horizontal) {
    if (cb.width <= vb.width)
      fix.x = vb.xMin() - cb.xMin();
    else if (cb.xMin() > vb.xMin())
      fix.x = vb.xMin() - cb.xMin();
    else if (cb.xMax() < vb.xMax())
      fix.x = vb.xMax() - cb.xMax();
  }
  if (vertical) {
    if (cb.height <= vb.height)
      fix.y = vb.yMax() - cb.yMax();
    else if (cb.yMin() > vb.yMin())
      fix.y = vb.yMin() - cb.yMin();
    else if (cb.yMax() < vb.yMax())
      fix.y = vb.yMax() - cb.yMax();
  }
  // Rounding leaves crumbs; only real overshoots count.
  if (std::fabs(fix.x) < 1e-3f) fix.x = 0;
  if (std::fabs(fix.y) < 1e-3f) fix.y = 0;
  return fix;
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect cb, vb;
  if (!Bounds(cb, vb)) return {};
  auto n = [](float cmin, float csize, float vmin, float vsize) {
    // For a view at 0..100 and content at -50..250 this gives (0 + 50) / (300 - 100) = 0.25.
    // Content that fits skips the division, whose divisor would be zero or negative.
    return csize <= vsize ? 0.0f : Mathf::Clamp01((vmin - cmin) / (csize - vsize));
  };
  return {n(cb.xMin(), cb.width, vb.xMin(), vb.width),
          cb.height <= vb.height ? 1.0f : n(cb.yMin(), cb.height, vb.yMin(), vb.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  Rect cb, vb;
  if (!Bounds(cb, vb)) return;
  Vector2 d;
  // The inverse of normalizedPosition: 0.25 with content 300 wide and a view 100 wide puts the
  // content's left edge 50 before the view's.
  if (horizontal && cb.width > vb.width) d.x = (vb.xMin() - Mathf::Clamp01(p.x) * (cb.width - vb.width)) - cb.xMin();
  if (vertical && cb.height > vb.height) d.y = (vb.yMin() - Mathf::Clamp01(p.y) * (cb.height - vb.height)) - cb.yMin();
  MoveContent(d);
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  m_dragging = true;
  // A new drag stops the glide left over from the last one.
  m_velocity = {};
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* v = view();
  // OnDisable clears m_dragging, so later events of an interrupted drag are ignored.
  if (!v || !m_dragging) return;
  Vector3 local = v->worldToLocalMatrix().MultiplyVector({e.delta.x, e.delta.y, 0});
  Vector2 d{horizontal ? local.x : 0, vertical ? local.y : 0};
  MoveContent(d);
  MoveContent(Correction());
  float dt = Time::unscaledDeltaTime;
  // Averaging with the previous value evens out jerky input: 10 units in 0.02 s is 500 per second,
  // and from rest the velocity becomes 250.
  if (dt > 0) m_velocity = Vector2::Lerp(m_velocity, d / dt, 0.5f);
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnEndDrag(const PointerEventData&) { m_dragging = false; }

void ScrollRect::LateUpdate() {
  if (m_dragging) return;
  float dt = Time::unscaledDeltaTime;
  bool moved = false;
  if (inertia && m_velocity.sqrMagnitude() > 1.0f && dt > 0) {
    MoveContent(m_velocity * dt);
    // The power makes the slowdown independent of frame rate: two half-second steps at 0.135
    // multiply to the same 0.135 as one whole second.
    m_velocity *= std::pow(Mathf::Clamp01(decelerationRate), dt);
    moved = true;
  } else {
    m_velocity = {};
  }
  // Checked even without a glide, so content that was resized or moved from outside settles too.
  Vector2 fix = Correction();
  if (fix.x != 0 || fix.y != 0) {
    MoveContent(fix);
    // Only the axis that hit an edge stops; the other glides on.
    if (fix.x != 0) m_velocity.x = 0;
    if (fix.y != 0) m_velocity.y = 0;
    moved = true;
  }
  if (moved) onValueChanged.Invoke(normalizedPosition());
}

}  // namespace engine
