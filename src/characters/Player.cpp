#include "src/characters/Player.h"

ENGINE_REGISTER_COMPONENT(Player, engine::Component) {}
