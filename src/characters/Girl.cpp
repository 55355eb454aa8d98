#include "src/characters/Girl.h"

ENGINE_REGISTER_COMPONENT(Girl, engine::Component) {}
