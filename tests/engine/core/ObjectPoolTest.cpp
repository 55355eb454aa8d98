#include "engine/core/ObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

namespace Pool = engine::ObjectPool;
using engine::GameObject;

TEST(ObjectPoolTest, FreedBlocksComeBackForTheirOwnSizeOnlyAndWithoutWhatTheyHeld) {
  void* a = Pool::Allocate(40);
  void* big = Pool::Allocate(Pool::kMaxPooled + 1);  // from the system allocator
  std::memset(big, 1, Pool::kMaxPooled + 1);
  Pool::Free(big, Pool::kMaxPooled + 1);
  Pool::Free(a, 40);
  if (!Pool::Recycles()) GTEST_SKIP() << "the pool is off: nothing is recycled";
  void* other = Pool::Allocate(64);  // another size does not take it
  EXPECT_NE(other, a);
  EXPECT_EQ(Pool::Allocate(48), a);  // 33..48 bytes share a size
  // Back zeroed (the game) or filled (the tests), whatever it held: a member left
  // uninitialised reads the same on every run.
  const unsigned char expected = Pool::CurrentMode() == Pool::Mode::Filled ? Pool::kFillByte : 0;
  std::memset(a, 0xAB, 48);
  Pool::Free(a, 48);
  auto* again = static_cast<unsigned char*>(Pool::Allocate(48));
  ASSERT_EQ(static_cast<void*>(again), a);
  EXPECT_EQ(std::count(again, again + 48, expected), 48);
  // A fresh block of a size not used before reads the same.
  auto* fresh = static_cast<unsigned char*>(Pool::Allocate(Pool::kMaxPooled - 8));
  EXPECT_EQ(std::count(fresh, fresh + Pool::kMaxPooled - 8, expected), static_cast<long>(Pool::kMaxPooled - 8));
  Pool::Free(fresh, Pool::kMaxPooled - 8);
  Pool::Free(a, 48);
  Pool::Free(other, 64);
}

TEST(ObjectPoolTest, LiveBlocksNeverOverlapAcrossThreads) {
  // Each thread fills its blocks with its own mark and checks them before handing them back.
  auto work = [](uint8_t mark, bool* ok) {
    std::vector<std::pair<uint8_t*, size_t>> live;
    for (int i = 0; i < 20000; ++i) {
      size_t n = 8 + static_cast<size_t>((i * 37 + mark * 11) % 600);
      auto* p = static_cast<uint8_t*>(Pool::Allocate(n));
      if (reinterpret_cast<uintptr_t>(p) % 16 != 0) *ok = false;
      std::memset(p, mark, n);
      live.emplace_back(p, n);
      if (live.size() > 64 || i % 3 == 0) {
        auto [q, m] = live[static_cast<size_t>(i) % live.size()];
        for (size_t k = 0; k < m; ++k)
          if (q[k] != mark) *ok = false;
        Pool::Free(q, m);
        live[static_cast<size_t>(i) % live.size()] = live.back();
        live.pop_back();
      }
    }
    for (auto [q, m] : live) Pool::Free(q, m);
  };
  bool ok[4] = {true, true, true, true};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, static_cast<uint8_t>(t + 1), &ok[t]);
  for (auto& t : threads) t.join();
  for (bool o : ok) EXPECT_TRUE(o);
}

// A destroyed object's memory goes to the next one made; a reference to the old one must still
// read as gone rather than name the newcomer.
TEST(ObjectPoolTest, AReferenceToADestroyedObjectStaysEmptyWhenItsMemoryIsReused) {
  engine::World world;
  GameObject* first = GameObject::Create("first");
  engine::Ref<GameObject> ref(first);
  engine::DestroyImmediate(first);
  std::vector<GameObject*> next;
  for (int i = 0; i < 8; ++i) next.push_back(GameObject::Create("next"));
  if (Pool::Recycles()) {
    EXPECT_NE(std::find(next.begin(), next.end(), first), next.end()) << "memory not reused";
  }
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(ref);
}

}  // namespace
