#pragma once
#include "engine/core/Component.h"

// The girl the monster chases.
class Girl : public engine::Component {
  ENGINE_COMPONENT(Girl)
};
