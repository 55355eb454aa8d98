#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

// The sound set's clip list on the pooled "SoundRes" template; kept for the editor, read by
// no code.
class SoundRes : public engine::Component {
  ENGINE_COMPONENT(SoundRes)
 public:
  std::vector<std::string> clips;
};
