#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// Marks a UI object that is meant to lie over or under its siblings: a backdrop, a frame, a
// badge, a pointer, one of several states shown in turn. Nothing happens at run time;
// content-check's layout check passes the overlaps a mark allows and reports every other
// overlap of siblings. `with` names the siblings this object may overlap (empty: any of them,
// unless the mark is only for its children); `children` lets this object's children overlap
// one another (a picture drawn in layers).
class IntendedOverlap : public Component {
  ENGINE_COMPONENT(IntendedOverlap)
 public:
  std::vector<std::string> with;
  bool children = false;

  // Whether this object may overlap its sibling `name` (false for a mark that is only for
  // its children).
  bool Allows(const std::string& name) const;
};

}  // namespace engine
