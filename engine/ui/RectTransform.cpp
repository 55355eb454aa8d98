/*
 * Turns anchors, pivot, size and anchored position into a transform's local position, and converts
 * screen points to points on a rectangle. Setters change the stored fields, then Apply() writes
 * the local position. Sizes are not stored: rect() asks the parent's rect() each time, up to a
 * root canvas or a parent that is no RectTransform. m_syncedLocal holds the local position last
 * accounted for; a difference from it means someone moved the transform directly, and Sync() folds
 * that move into the anchored position. Code that changes m_anchoredPosition must therefore call
 * Sync() first.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

const TypeInfo& RectTransform::StaticType() {
  static const TypeInfo info = MakeTypeInfo<RectTransform, Transform>("RectTransform", &RectTransform::DescribeFields);
  return info;
}
static const TypeRegistrar<RectTransform> s_rectTransformRegistrar;

// At most a quarter of the screen at each edge: a wild inset cannot squeeze the UI away.
Rect SafeScreenRect() {
  float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  // Each inset is limited on its own, so opposite edges together leave at least half the screen:
  // on a 1000 pixel width, a left inset of 400 counts as 250.
  float l = std::clamp(static_cast<float>(Screen::safeLeft), 0.0f, w * 0.25f);
  float r = std::clamp(static_cast<float>(Screen::safeRight), 0.0f, w * 0.25f);
  float b = std::clamp(static_cast<float>(Screen::safeBottom), 0.0f, h * 0.25f);
  float t = std::clamp(static_cast<float>(Screen::safeTop), 0.0f, h * 0.25f);
  return {l, b, w - l - r, h - b - t};
}

// Loading through this table bypasses the setters, so no layout happens until OnDeserialized.
void RectTransform::DescribeFields(FieldTable<RectTransform>& fields) {
  fields.Add("anchorMin", &RectTransform::m_anchorMin)
      .Add("anchorMax", &RectTransform::m_anchorMax)
      .Add("pivot", &RectTransform::m_pivot)
      .Add("anchoredPosition", &RectTransform::m_anchoredPosition)
      .Add("sizeDelta", &RectTransform::m_sizeDelta);
}

namespace {
bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

const RectTransform* RectTransform::rectParent() const { return dynamic_cast<const RectTransform*>(parent()); }

void RectTransform::Sync() const {
  Vector3 lp = localPosition();
  if (Same(lp, m_syncedLocal)) return;
  // Adds the outside move as a difference: if the last synced x was 10 and someone wrote 15, an
  // anchored x of 3 becomes 8. A change in z alone only updates m_syncedLocal.
  m_anchoredPosition.x += lp.x - m_syncedLocal.x;
  m_anchoredPosition.y += lp.y - m_syncedLocal.y;
  m_syncedLocal = lp;
}

Rect RectTransform::rect() const {
  Vector2 size;
  // m_rootCanvas alone is not enough: a canvas nested under another rectangle also sets it, but is
  // sized by its anchors like any child.
  if (m_rootCanvas && !rectParent()) {
    size = m_rootCanvas->referenceSize();
  } else {
    Vector2 ps = ParentSize();
    // With a parent 200 wide, anchors 0 to 1 and a sizeDelta of -20, the width is 180; a pivot of
    // 0.5 then puts the left edge at -90.
    size = {ps.x * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x,
            ps.y * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y};
  }
  return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::ParentRect() const {
  const RectTransform* p = rectParent();
  // Without a rectangle above, the parent counts as empty: the size is sizeDelta alone and the
  // anchor point is the parent's origin.
  return p ? p->rect() : Rect{};
}

Vector2 RectTransform::ParentSize() const { return ParentRect().size(); }

Vector2 RectTransform::AnchorReference() const {
  Rect pr = ParentRect();
  // The pivot picks the point between the two anchors. A parent spanning -100 to 100 with anchors
  // 0.25 and 0.75 and pivot 0 gives x = -50.
  return {pr.x + pr.width * (m_anchorMin.x + (m_anchorMax.x - m_anchorMin.x) * m_pivot.x),
          pr.y + pr.height * (m_anchorMin.y + (m_anchorMax.y - m_anchorMin.y) * m_pivot.y)};
}

void RectTransform::Apply() {
  if (m_rootCanvas && !rectParent()) {
    // A root canvas covers the screen; its children see reference pixels.
    float s = m_rootCanvas->scaleFactor();
    Vector3 scale{s, s, 1};
    if (!Same(localScale(), scale)) SetLocalScale(scale);
    Rect safe = SafeScreenRect();
    Vector3 p{safe.x + safe.width * m_pivot.x, safe.y + safe.height * m_pivot.y, 0};
    if (parent()) {
      // A root canvas under a plain transform is placed in world space, so its parent's offset
      // does not shift it off the screen.
      if (!Same(position(), p)) SetPosition(p);
    } else if (!Same(localPosition(), p)) {
      SetLocalPosition(p);
    }
    m_syncedLocal = localPosition();
    m_anchoredPosition = {};
    return;
  }
  // Without this, a position written from outside would be overwritten below instead of kept.
  Sync();
  Vector2 ref = AnchorReference();
  Vector3 lp = localPosition();
  Vector3 want{ref.x + m_anchoredPosition.x, ref.y + m_anchoredPosition.y, lp.z};
  if (!Same(lp, want)) SetLocalPosition(want);
  // Records the position just written, so the next Sync() does not take it for an outside move.
  m_syncedLocal = localPosition();
}

void RectTransform::ApplyTree() {
  Apply();
  for (Transform* c : children())
    if (auto* r = dynamic_cast<RectTransform*>(c)) r->ApplyTree();
}

Vector2 RectTransform::anchoredPosition() const {
  Sync();
  return m_anchoredPosition;
}

void RectTransform::SetAnchorMin(Vector2 v) {
  m_anchorMin = v;
  ApplyTree();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  m_anchorMax = v;
  ApplyTree();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  m_anchorMin = min;
  m_anchorMax = max;
  ApplyTree();
}
void RectTransform::SetPivot(Vector2 v) {
  m_pivot = v;
  ApplyTree();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v.x == m_sizeDelta.x && v.y == m_sizeDelta.y) return;
  m_sizeDelta = v;
  ApplyTree();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  // Takes in any pending outside move before the value is replaced; otherwise the Sync() inside
  // Apply() would add that move on top of v. Apply() is enough here, as children are placed
  // relative to this rectangle and its size does not change.
  Sync();
  m_anchoredPosition = v;
  Apply();
}
void RectTransform::SetAnchoredPositionX(float x) {
  Sync();
  m_anchoredPosition.x = x;
  Apply();
}
void RectTransform::SetAnchoredPositionY(float y) {
  Sync();
  m_anchoredPosition.y = y;
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Vector2 ps = ParentSize();
  Vector2 sd = m_sizeDelta;
  // Solves rect()'s size formula for sizeDelta: 150 wide in a parent of 200 with anchors 0 to 1
  // needs 150 - 200 = -50.
  if (axis == Axis::Horizontal)
    sd.x = size - ps.x * (m_anchorMax.x - m_anchorMin.x);
  else
    sd.y = size - ps.y * (m_anchorMax.y - m_anchorMin.y);
  SetSizeDelta(sd);
}

Vector2 RectTransform::offsetMin() const {
  Vector2 a = anchoredPosition();
  return {a.x - m_sizeDelta.x * m_pivot.x, a.y - m_sizeDelta.y * m_pivot.y};
}
Vector2 RectTransform::offsetMax() const {
  Vector2 a = anchoredPosition();
  return {a.x + m_sizeDelta.x * (1 - m_pivot.x), a.y + m_sizeDelta.y * (1 - m_pivot.y)};
}
void RectTransform::SetOffsetMin(Vector2 v) {
  // offsetMin() also syncs, so the additions below start from the current anchored position.
  Vector2 d = v - offsetMin();
  m_sizeDelta -= d;
  // Shifts the pivot just enough to hold the upper-right corner still. With size 100, pivot 0.5
  // and anchored x 10, the offsets are -40 and 60; setting the minimum to -20 gives size 80 and
  // anchored x 20, and the maximum stays 60.
  m_anchoredPosition += Vector2{d.x * (1 - m_pivot.x), d.y * (1 - m_pivot.y)};
  ApplyTree();
}
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  m_sizeDelta += d;
  // The mirror of SetOffsetMin: growing by d moves the pivot by d times the pivot fraction, which
  // holds the lower-left corner.
  m_anchoredPosition += Vector2{d.x * m_pivot.x, d.y * m_pivot.y};
  ApplyTree();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  Rect r = rect();
  const Matrix4x4& m = localToWorldMatrix();
  out[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
  out[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
  out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
  out[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

Canvas* RectTransform::canvas() const {
  for (GameObject* g = &gameObject(); g; g = g->parentObject())
    if (Canvas* c = g->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

void RectTransform::OnHierarchyChanged() {
  // The same parent: only the children changed (reordered, or one left). Nobody's place
  // depends on the order, and a child that arrived lays itself out.
  if (parent() == m_layoutParent) return;
  m_layoutParent = parent();
  Vector3 lp = localPosition();
  if (Same(lp, m_syncedLocal)) {
    // Reparented keeping the local values: the anchored position stays, the place follows.
    ApplyTree();
    return;
  }
  // Reparented keeping the world place: read the anchored position off the new parent.
  Vector2 ref = AnchorReference();
  // For example, a local x of 30 with the new anchor point at -50 gives an anchored x of 80.
  m_anchoredPosition = {lp.x - ref.x, lp.y - ref.y};
  m_syncedLocal = lp;
  // This rectangle is already in place, but with stretched anchors its size follows the new
  // parent, so the children are laid out again.
  for (Transform* c : children())
    if (auto* r = dynamic_cast<RectTransform*>(c)) r->ApplyTree();
}

void RectTransform::OnDeserialized() {
  // The template wrote the fields directly; the local position follows them.
  m_syncedLocal = localPosition();
  // With m_syncedLocal equal to the current position, the Sync() in here adds nothing and the
  // loaded anchored position is used as it is.
  Apply();
}

void RectTransform::DumpFields(DumpWriter& w) const { w.Field("anchoredPosition", anchoredPosition()); }

// ---- screen conversions --------------------------------------------------------------

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 world) {
  if (!cam) return {world.x, world.y};
  Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                              const Camera* cam, Vector3& world) {
  Vector3 planePoint = rect.position();
  if (!cam) {
    world = {screen.x, screen.y, planePoint.z};
    return true;
  }
  Vector3 normal = rect.rotation() * Vector3::back();
  Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
  float denom = Vector3::Dot(ray.direction, normal);
  // The ray runs along the plane, so there is no single meeting point; `world` is left unwritten.
  if (std::fabs(denom) < 1e-8f) return false;
  float t = Vector3::Dot(planePoint - ray.origin, normal) / denom;
  world = ray.GetPoint(t);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                              const Camera* cam, Vector2& local) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screen, cam, world)) return false;
  Vector3 l = rect.InverseTransformPoint(world);
  local = {l.x, l.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const Camera* cam) {
  Vector2 local;
  // Both the point and rect() are relative to the pivot, so they compare directly; points on the
  // edges count as inside.
  return ScreenPointToLocalPointInRectangle(rect, screen, cam, local) && rect.rect().Contains(local);
}

}  // namespace engine
