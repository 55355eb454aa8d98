#include "engine/core/Object.h"

namespace engine {

static int64_t g_nextId = 1;

Object::Object() : m_life(std::make_shared<LifeToken>()), m_id(g_nextId++) { m_life->object = this; }

Object::~Object() { m_life->object = nullptr; }

}  // namespace engine
