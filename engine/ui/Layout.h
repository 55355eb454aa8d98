#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class RectTransform;

// Sizes a layout group gives a child; -1 leaves a value to the child's content.
class LayoutElement : public Component {
  ENGINE_COMPONENT(LayoutElement)
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

struct LayoutUtility {
  // A rectangle's preferred size on axis 0 (width) or 1 (height): its layout element, else
  // its layout group's content, its text or its sprite; 0 for none of these.
  static float PreferredSize(const RectTransform& rt, int axis);
  static float FlexibleSize(const RectTransform& rt, int axis);
};

// Places the active children of its object (those without ignoreLayout) each frame before
// drawing. Children are anchored to the top-left corner of the group.
class LayoutGroup : public Component {
  ENGINE_COMPONENT(LayoutGroup)
 public:
  Vector4 padding;  // left, right, top, bottom
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  virtual void Arrange() = 0;
  virtual float PreferredSize(int axis) const = 0;

 protected:
  LayoutGroup() = default;
  void CollectChildren(std::vector<RectTransform*>& out) const;
  // Puts a child at (x, y) from the group's top-left corner (y downwards) with a size.
  static void Place(RectTransform& child, float x, float y, float w, float h);
  float AlignFraction(int axis) const;  // 0 start, 0.5 middle, 1 end
};

// A row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  ENGINE_COMPONENT(HorizontalOrVerticalLayoutGroup)
 public:
  float spacing = 0;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = true, childForceExpandHeight = true;

  void Arrange() override;
  float PreferredSize(int axis) const override;

 protected:
  HorizontalOrVerticalLayoutGroup() = default;
  virtual int mainAxis() const = 0;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(HorizontalLayoutGroup)
 protected:
  int mainAxis() const override { return 0; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(VerticalLayoutGroup)
 protected:
  int mainAxis() const override { return 1; }
};

// Cells of one size, filled row by row from the upper left.
class GridLayoutGroup : public LayoutGroup {
  ENGINE_COMPONENT(GridLayoutGroup)
 public:
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void Arrange() override;
  float PreferredSize(int axis) const override;
  int ColumnsFor(int children, float width) const;
};

// Sizes its own rectangle to its content's preferred size.
class ContentSizeFitter : public Component {
  ENGINE_COMPONENT(ContentSizeFitter)
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void Fit();
};

// Children are drawn (and hit) only where they overlap this rectangle. Clipping is by
// whole elements: one that lies entirely outside is skipped.
class Mask : public Component {
  ENGINE_COMPONENT(Mask)
 public:
  bool showMaskGraphic = true;
};

}  // namespace engine
