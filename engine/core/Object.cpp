/*
 * The constructor points a pooled token at the object and the destructor nulls it; references keep
 * the token itself alive, so they can still check it.
 */
#include "engine/core/Object.h"

#include "engine/core/ObjectPool.h"

namespace engine {

static int64_t g_nextId = 1;

Object::Object() : m_life(std::allocate_shared<LifeToken>(PoolAllocator<LifeToken>())), m_id(g_nextId++) {
  m_life->object = this;
}

void* Object::operator new(size_t bytes) { return ObjectPool::Allocate(bytes); }
void Object::operator delete(void* p, size_t bytes) noexcept { ObjectPool::Free(p, bytes); }

Object::~Object() { m_life->object = nullptr; }

}  // namespace engine
