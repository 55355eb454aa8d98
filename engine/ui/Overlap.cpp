/*
 * Looks a sibling's exact name up in the mark's list; a list with names decides alone, whatever
 * children says.
 */
#include "engine/ui/Overlap.h"

#include <algorithm>

namespace engine {

ENGINE_REGISTER_COMPONENT(IntendedOverlap, Component) {
  fields.Add("with", &IntendedOverlap::with).Add("children", &IntendedOverlap::children);
}

bool IntendedOverlap::Allows(const std::string& name) const {
  if (with.empty()) return !children;
  return std::find(with.begin(), with.end(), name) != with.end();
}

}  // namespace engine
