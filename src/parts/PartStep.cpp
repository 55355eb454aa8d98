/*
 * Registers the step part without adding fields of its own.
 */
#include "src/parts/PartStep.h"

ENGINE_REGISTER_COMPONENT(PartStep, PartBase) {}
