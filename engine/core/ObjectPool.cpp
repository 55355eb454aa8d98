#include "engine/core/ObjectPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace engine::ObjectPool {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kGrain = 16;  // sizes round up to this; also the alignment every block has
constexpr size_t kClasses = kMaxPooled / kGrain;
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Pools {
  std::mutex lock;
  FreeBlock* free[kClasses] = {};
  char* slab = nullptr;  // the rest of the newest slab, carved on demand
  size_t slabLeft = 0;
  std::vector<void*> slabs;  // kept for the life of the process
};

// Never destroyed: blocks may be freed by statics torn down after any pool would be.
Pools& ThePools() {
  static Pools* p = new Pools();
  return *p;
}

size_t ClassOf(size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

Mode ModeFromEnvironment() {
  if (kSanitized) return Mode::Off;
  const char* v = std::getenv("CHASERUN_OBJECT_POOL");
  if (!v) return Mode::Zeroed;
  if (std::strcmp(v, "off") == 0) return Mode::Off;
  if (std::strcmp(v, "fill") == 0) return Mode::Filled;
  return Mode::Zeroed;
}

// Read once, before the first block: a block must go back the way it came.
Mode TheMode() {
  static const Mode m = ModeFromEnvironment();
  return m;
}

// A block of size class `c` (`size` bytes): a freed one, else carved from the newest slab.
void* TakeBlock(size_t c, size_t size) {
  Pools& p = ThePools();
  std::lock_guard<std::mutex> hold(p.lock);
  if (FreeBlock* b = p.free[c]) {
    p.free[c] = b->next;
    return b;
  }
  if (p.slabLeft < size) {
    // The tail of the old slab goes to the free lists of the sizes it can still hold.
    while (p.slabLeft >= kGrain) {
      size_t tsize = std::min(p.slabLeft, kMaxPooled);
      auto* b = reinterpret_cast<FreeBlock*>(p.slab);
      b->next = p.free[ClassOf(tsize)];
      p.free[ClassOf(tsize)] = b;
      p.slab += tsize;
      p.slabLeft -= tsize;
    }
    p.slab = static_cast<char*>(::operator new(kSlabBytes));  // aligned to 16 at least
    p.slabs.push_back(p.slab);
    p.slabLeft = kSlabBytes;
  }
  void* out = p.slab;
  p.slab += size;
  p.slabLeft -= size;
  return out;
}

}  // namespace

Mode CurrentMode() { return TheMode(); }
bool Recycles() { return TheMode() != Mode::Off; }

void* Allocate(size_t bytes) {
  Mode mode = TheMode();
  if (mode == Mode::Off || bytes == 0 || bytes > kMaxPooled) return ::operator new(bytes);
  size_t c = ClassOf(bytes);
  size_t size = (c + 1) * kGrain;
  void* out = TakeBlock(c, size);
  std::memset(out, mode == Mode::Filled ? kFillByte : 0, size);
  return out;
}

void Free(void* ptr, size_t bytes) noexcept {
  if (!ptr) return;
  if (TheMode() == Mode::Off || bytes == 0 || bytes > kMaxPooled) {
    ::operator delete(ptr);
    return;
  }
  size_t c = ClassOf(bytes);
  Pools& p = ThePools();
  std::lock_guard<std::mutex> hold(p.lock);
  auto* b = static_cast<FreeBlock*>(ptr);
  b->next = p.free[c];
  p.free[c] = b;
}

}  // namespace engine::ObjectPool
