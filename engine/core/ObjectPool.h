#pragma once
// Small blocks for the engine's many small, short-lived heap objects (game objects, their
// components, life tokens, child and component lists): freed blocks are kept per size and
// handed out again, so instantiating a template reuses the memory of the copies destroyed
// before it instead of asking the system allocator for each piece. Thread-safe. In sanitizer
// builds every block comes from the system allocator, so use-after-free is still caught.
//
// Blocks come out zeroed, so a member someone forgot to initialise reads the same on every run
// instead of what the block held before. The tests hand out filled blocks instead, so that
// such a member shows there. CHASERUN_OBJECT_POOL chooses, once per process: "fill" (every
// block filled with kFillByte), "off" (every block from the system allocator, for valgrind),
// anything else or unset: zeroed.
#include <cstddef>
#include <new>

namespace engine {

namespace ObjectPool {
// Blocks up to this size are pooled; larger ones go to the system allocator.
inline constexpr size_t kMaxPooled = 1024;
// Neither a small number, nor a valid pointer, nor a small float.
inline constexpr unsigned char kFillByte = 0x7f;
enum class Mode { Zeroed, Filled, Off };
Mode CurrentMode();
void* Allocate(size_t bytes);
// False when every block comes from the system allocator.
bool Recycles();
void Free(void* p, size_t bytes) noexcept;
}  // namespace ObjectPool

// An allocator for standard containers and allocate_shared, drawing on the pool.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  static_assert(alignof(T) <= 16, "pooled blocks are aligned to 16 bytes");
  T* allocate(size_t n) { return static_cast<T*>(ObjectPool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { ObjectPool::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine
