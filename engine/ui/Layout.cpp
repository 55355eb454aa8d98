/*
 * Measures UI content and places children in rows, columns and grids. LayoutUtility and the groups
 * call each other: a group's preferred size asks for its children's, and a child that is itself a
 * group measures its own children in turn. Arrange divides the rectangle the group already has, so
 * a size coming from a parent group or from Fit must be set first. Measuring and arranging share
 * the scratch lists below, one for each level of nesting, and both leave hidden or ignored
 * children out through CollectChildren.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(LayoutElement, Component) {
  fields.Add("ignoreLayout", &LayoutElement::ignoreLayout)
      .Add("minWidth", &LayoutElement::minWidth)
      .Add("minHeight", &LayoutElement::minHeight)
      .Add("preferredWidth", &LayoutElement::preferredWidth)
      .Add("preferredHeight", &LayoutElement::preferredHeight)
      .Add("flexibleWidth", &LayoutElement::flexibleWidth)
      .Add("flexibleHeight", &LayoutElement::flexibleHeight);
}
ENGINE_REGISTER_COMPONENT(LayoutGroup, Component) {
  fields.Add("padding", &LayoutGroup::padding).Add("childAlignment", &LayoutGroup::childAlignment);
}
ENGINE_REGISTER_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup) {
  fields.Add("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
      .Add("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
      .Add("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
      .Add("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
      .Add("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
}
ENGINE_REGISTER_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup) {}
ENGINE_REGISTER_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup) {}
ENGINE_REGISTER_COMPONENT(GridLayoutGroup, LayoutGroup) {
  fields.Add("cellSize", &GridLayoutGroup::cellSize)
      .Add("spacing", &GridLayoutGroup::spacing)
      .Add("constraint", &GridLayoutGroup::constraint)
      .Add("constraintCount", &GridLayoutGroup::constraintCount);
}
ENGINE_REGISTER_COMPONENT(ContentSizeFitter, Component) {
  fields.Add("horizontalFit", &ContentSizeFitter::horizontalFit).Add("verticalFit", &ContentSizeFitter::verticalFit);
}
ENGINE_REGISTER_COMPONENT(Mask, Component) { fields.Add("showMaskGraphic", &Mask::showMaskGraphic); }

namespace {
float Axis(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
const LayoutElement* ElementOf(const GameObject& go) {
  const LayoutElement* le = go.GetComponent<LayoutElement>();
  return le && le->enabled() ? le : nullptr;
}
// Child lists by nesting depth of groups, so arranging allocates nothing once warm.
constexpr int kScratchDepth = 32;
// Each level needs its own list, since a group still walks its children while a nested group
// collects its own. The lists are shared and unguarded, so layout must stay on one thread.
std::array<std::vector<RectTransform*>, kScratchDepth> g_scratch;
int g_depth = 0;
// The list belongs to the caller only while its scope lives; the next scope at the same depth
// reuses it.
struct DepthScope {
  DepthScope() { ++g_depth; }
  ~DepthScope() { --g_depth; }
  std::vector<RectTransform*>& list() { return g_depth < kScratchDepth ? g_scratch[static_cast<size_t>(g_depth)] : deep; }
  std::vector<RectTransform*> deep;  // only for absurdly deep nesting
};
}  // namespace

float LayoutUtility::PreferredSize(const RectTransform& rt, int axis) {
  const GameObject& go = rt.gameObject();
  if (const LayoutElement* le = ElementOf(go)) {
    float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
    // Zero is a real size; only a negative value falls through. Each axis decides alone: a width
    // of 120 with a height of -1 takes its height from the content.
    if (p >= 0) return p;
  }
  // Asked before text and image, so a panel with both a background sprite and a group is measured
  // by its children.
  if (const LayoutGroup* g = go.GetComponent<LayoutGroup>(); g && g->enabled()) return g->PreferredSize(axis);
  if (const Text* t = go.GetComponent<Text>(); t && t->enabled())
    return axis == 0 ? t->preferredWidth() : t->preferredHeight();
  if (const Image* i = go.GetComponent<Image>(); i && i->enabled() && i->sprite()) return Axis(i->preferredSize(), axis);
  return 0;
}

float LayoutUtility::FlexibleSize(const RectTransform& rt, int axis) {
  if (const LayoutElement* le = ElementOf(rt.gameObject()))
    return std::max(0.0f, axis == 0 ? le->flexibleWidth : le->flexibleHeight);
  return 0;
}

void LayoutGroup::CollectChildren(std::vector<RectTransform*>& out) const {
  out.clear();
  for (Transform* c : transform().children()) {
    auto* rt = dynamic_cast<RectTransform*>(c);
    // A hidden child is left out entirely, so its neighbours close up without a gap.
    if (!rt || !rt->gameObject().activeSelf()) continue;
    const LayoutElement* le = ElementOf(rt->gameObject());
    if (le && le->ignoreLayout) continue;
    out.push_back(rt);
  }
}

void LayoutGroup::Place(RectTransform& child, float x, float y, float w, float h) {
  Vector2 corner{0, 1};
  // Both anchors must meet in one point before the size is set, as only then does sizeDelta equal
  // the size. The test avoids laying out the child's subtree again when nothing changed.
  if (child.anchorMin() != corner || child.anchorMax() != corner) child.SetAnchors(corner, corner);
  child.SetSizeDelta({w, h});
  Vector2 pv = child.pivot();
  // Moves from the corner to the pivot and turns y upwards: x 10, y 20, size 100 by 40 and a
  // centred pivot give (60, -40).
  Vector2 want{x + pv.x * w, -(y + (1 - pv.y) * h)};
  Vector2 now = child.anchoredPosition();
  if (now.x != want.x || now.y != want.y) child.SetAnchoredPosition(want);
}

float LayoutGroup::AlignFraction(int axis) const {
  int k = static_cast<int>(childAlignment);
  // Reads the enum as a three by three table numbered row by row: 5 gives column 2, so 1 across,
  // and row 1, so 0.5 down.
  return (axis == 0 ? k % 3 : k / 3) * 0.5f;
}

// ---- rows and columns ------------------------------------------------------------------

float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) const {
  DepthScope scope;
  auto& kids = scope.list();
  CollectChildren(kids);
  float pad = axis == 0 ? padding.x + padding.y : padding.z + padding.w;
  float total = 0;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  for (RectTransform* c : kids) {
    float s = control ? LayoutUtility::PreferredSize(*c, axis) : Axis(c->rect().size(), axis);
    // Sizes add up along the main axis, while across it the largest child decides. A row of 30 and
    // 50 with spacing 10 and padding 5 on both sides prefers 100.
    total = axis == mainAxis() ? total + s : std::max(total, s);
  }
  if (axis == mainAxis() && kids.size() > 1) total += spacing * static_cast<float>(kids.size() - 1);
  return total + pad;
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
  auto* self = dynamic_cast<RectTransform*>(&transform());
  if (!self) return;
  DepthScope scope;
  auto& kids = scope.list();
  CollectChildren(kids);
  if (kids.empty()) return;
  int a = mainAxis(), c = 1 - a;
  bool control[2] = {childControlWidth, childControlHeight};
  bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  Rect r = self->rect();
  float padStart[2] = {padding.x, padding.z};
  float avail[2] = {r.width - padding.x - padding.y, r.height - padding.z - padding.w};
  size_t n = kids.size();

  auto sizeOf = [&](RectTransform* k, int axis) {
    return control[axis] ? LayoutUtility::PreferredSize(*k, axis) : Axis(k->rect().size(), axis);
  };
  float total = spacing * static_cast<float>(n - 1), flex = 0;
  for (RectTransform* k : kids) {
    total += sizeOf(k, a);
    float f = LayoutUtility::FlexibleSize(*k, a);
    // A child without a flexible size weighs 1 when expansion is on. The share below must use the
    // same weights, or the shares would not add up to the extra space.
    flex += f > 0 ? f : (expand[a] ? 1.0f : 0.0f);
  }
  // For 300 available, children of 50 and 100 and spacing 10, the extra is 140; with equal weights
  // the slots become 120 and 170. When the children don't fit, the extra is 0 and they run past
  // the far edge.
  float extra = std::max(0.0f, avail[a] - total);
  float pos = padStart[a];
  // Alignment moves the whole run only when no child takes up the extra space.
  if (extra > 0 && flex <= 0) pos += extra * AlignFraction(a);
  for (RectTransform* k : kids) {
    float s = sizeOf(k, a);
    float f = LayoutUtility::FlexibleSize(*k, a);
    float share = flex > 0 ? extra * (f > 0 ? f : (expand[a] ? 1.0f : 0.0f)) / flex : 0;
    float slot = s + share;
    float along = pos;
    // A controlled child grows to fill its slot; any other keeps its size and is aligned inside
    // the slot.
    if (control[a]) {
      s = slot;
    } else {
      along += (slot - s) * AlignFraction(a);
    }
    float cs = control[c] ? (expand[c] ? avail[c] : LayoutUtility::PreferredSize(*k, c)) : Axis(k->rect().size(), c);
    // A child larger than the space gives a negative remainder, so a centred one sticks out
    // equally on both sides.
    float cross = padStart[c] + (avail[c] - cs) * AlignFraction(c);
    if (a == 0)
      Place(*k, along, cross, s, cs);
    else
      Place(*k, cross, along, cs, s);
    pos += slot + spacing;
  }
}

// ---- grid ----------------------------------------------------------------------------

int GridLayoutGroup::ColumnsFor(int n, float width) const {
  int count = std::max(1, constraintCount);
  switch (constraint) {
    case Constraint::FixedColumnCount: return count;
    // Rounds up so that the children fit the rows: 7 children in 2 rows need 4 columns.
    case Constraint::FixedRowCount: return std::max(1, (n + count - 1) / count);
    case Constraint::Flexible: break;
  }
  float avail = width - padding.x - padding.y;
  // There is one gap fewer than cells, so one spacing is added before dividing: width 320, cells
  // of 100 and spacing 10 give 330 / 110 = 3. The small term keeps rounding from losing a column
  // that fits exactly.
  return std::max(1, static_cast<int>(std::floor((avail + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
}

float GridLayoutGroup::PreferredSize(int axis) const {
  DepthScope scope;
  auto& kids = scope.list();
  CollectChildren(kids);
  int n = static_cast<int>(kids.size());
  int cols;
  if (axis == 0) {
    // A flexible grid's column count normally follows from its width, which is what is being asked
    // for here, so a near-square is assumed: 10 children give 4 columns. The fixed constraints
    // ignore the width passed as 0.
    cols = constraint == Constraint::Flexible ? std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))))
                                              : ColumnsFor(n, 0);
    // No more columns than children, but at least one, so an empty grid still reports the width of
    // one cell.
    cols = std::min(cols, std::max(n, 1));
    return padding.x + padding.y + cols * cellSize.x + (cols - 1) * spacing.x;
  }
  auto* self = dynamic_cast<const RectTransform*>(&transform());
  // The height depends on the current width, so the width must be settled before this is asked.
  cols = ColumnsFor(n, self ? self->rect().width : 0);
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  return padding.z + padding.w + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::Arrange() {
  auto* self = dynamic_cast<RectTransform*>(&transform());
  if (!self) return;
  DepthScope scope;
  auto& kids = scope.list();
  CollectChildren(kids);
  int n = static_cast<int>(kids.size());
  if (n == 0) return;
  Rect r = self->rect();
  // Unused columns are cut off so that alignment works on the cells really present.
  int cols = std::min(ColumnsFor(n, r.width), n);
  int rows = (n + cols - 1) / cols;
  float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
  float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  // The block is aligned as a whole: two columns 210 wide, centred in 500 without padding, start
  // at 145. A short last row still begins at the first column.
  float x0 = padding.x + (r.width - padding.x - padding.y - blockW) * AlignFraction(0);
  float y0 = padding.z + (r.height - padding.z - padding.w - blockH) * AlignFraction(1);
  for (int i = 0; i < n; ++i) {
    int col = i % cols, row = i / cols;
    Place(*kids[static_cast<size_t>(i)], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
          cellSize.x, cellSize.y);
  }
}

// ---- fitter --------------------------------------------------------------------------

void ContentSizeFitter::Fit() {
  auto* self = dynamic_cast<RectTransform*>(&transform());
  if (!self) return;
  FitMode modes[2] = {horizontalFit, verticalFit};
  // Width goes first because a flexible grid's height is worked out from the width set here.
  for (int a = 0; a < 2; ++a) {
    if (modes[a] == FitMode::Unconstrained) continue;
    // Stays 0 for MinSize when there is no enabled layout element.
    float size = 0;
    if (modes[a] == FitMode::PreferredSize) {
      size = LayoutUtility::PreferredSize(*self, a);
    } else if (const LayoutElement* le = ElementOf(gameObject())) {
      size = std::max(0.0f, a == 0 ? le->minWidth : le->minHeight);
    }
    // The tolerance keeps rounding noise from resizing the subtree again and again.
    if (std::fabs(Axis(self->rect().size(), a) - size) > 1e-4f)
      self->SetSizeWithCurrentAnchors(a == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
  }
}

}  // namespace engine
