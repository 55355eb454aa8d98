#pragma once
#include "src/parts/PartBase.h"

// A step on the road; scenery with the layer rule and no reaction.
class PartStep : public PartBase {
  ENGINE_COMPONENT(PartStep)
};
