#pragma once
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class Camera;
class Canvas;

// A rectangle in a transform's local space, x/y its lower-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// The screen without its safe-area insets (Screen::safe*), in screen pixels: where a root
// canvas lays out its UI.
Rect SafeScreenRect();

// UI space: one world unit is one screen pixel, origin at the screen's lower-left corner,
// the UI on the plane z = 0. A root canvas scales itself by its scaler's factor, so inside
// it one unit is one reference pixel.
//
// The transform of a UI object: anchors (fractions of the parent's rectangle), a pivot
// (fraction of its own), the pivot's offset from the anchor point, and the size beyond the
// anchors' span. The local position is kept equal to the pivot's place in the parent's
// space, so position()/SetPosition() work as for any transform: a write to the position is
// folded back into the anchored position.
class RectTransform : public Transform {
  ENGINE_COMPONENT(RectTransform)
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 anchorMin() const { return m_anchorMin; }
  Vector2 anchorMax() const { return m_anchorMax; }
  Vector2 pivot() const { return m_pivot; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return m_sizeDelta; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetAnchoredPositionX(float x);
  void SetAnchoredPositionY(float y);
  void SetSizeDelta(Vector2 v);
  // Makes the rectangle `size` long on `axis` whatever the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // offsetMin/offsetMax: the lower-left and upper-right corners from their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);

  // In local space, relative to the pivot.
  Rect rect() const;
  // Corners in world space (UI space for UI objects): lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vector3 out[4]) const;
  // The canvas this object belongs to (the nearest active one above), or none.
  Canvas* canvas() const;

  void DumpFields(DumpWriter& w) const override;
  void OnDeserialized() override;

 protected:
  void OnHierarchyChanged() override;

 private:
  friend class UISystem;
  friend class Canvas;
  friend class CanvasScaler;
  static void DescribeFields(FieldTable<RectTransform>& fields);
  Vector2 ParentSize() const;
  Rect ParentRect() const;
  Vector2 AnchorReference() const;  // the anchor point for the pivot, in the parent's space
  void Sync() const;                // folds outside writes of the local position in
  void Apply();                     // local position from the anchored position
  void ApplyTree();                 // this and everything below
  const RectTransform* rectParent() const;

  Vector2 m_anchorMin{0.5f, 0.5f};
  Vector2 m_anchorMax{0.5f, 0.5f};
  Vector2 m_pivot{0.5f, 0.5f};
  Vector2 m_sizeDelta{100, 100};
  mutable Vector2 m_anchoredPosition;
  mutable Vector3 m_syncedLocal;
  Canvas* m_rootCanvas = nullptr;             // set by a canvas that drives this rectangle
  const Transform* m_layoutParent = nullptr;  // the parent it was last laid out in
};

// Conversions between screen points and UI rectangles. A null camera means an overlay
// canvas (UI space is screen space); otherwise the screen point's ray through the camera
// meets the rectangle's plane.
struct RectTransformUtility {
  static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* cam,
                                                 Vector3& world);
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* cam,
                                                 Vector2& local);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const Camera* cam = nullptr);
};

}  // namespace engine
