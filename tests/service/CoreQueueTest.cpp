// The queue of a new wallet's arithmetic: never more turns at once than it has cores, and turns
// in the order they were asked for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "service/ops/Context.h"

using nftservice::CoreQueue;

TEST(CoreQueue, NoMoreTurnsAtOnceThanCoresAndEveryCallerGetsOne) {
  for (int cores : {1, 3}) {
    CoreQueue q(cores);
    std::atomic<int> inside{0}, most{0}, served{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 12; ++i)
      callers.emplace_back([&] {
        CoreQueue::Turn turn(q);
        const int now = ++inside;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --inside;
        ++served;
      });
    for (auto& t : callers) t.join();
    EXPECT_EQ(served.load(), 12) << cores;
    EXPECT_LE(most.load(), cores);
    EXPECT_GE(most.load(), 1);
  }
}

// With one core, callers that ask while a turn is taken get theirs in the order they asked.
TEST(CoreQueue, TurnsComeInTheOrderTheyWereAskedFor) {
  CoreQueue q(1);
  std::vector<int> order;
  std::vector<std::thread> callers;
  {
    CoreQueue::Turn first(q);
    for (int i = 0; i < 6; ++i) {
      callers.emplace_back([&, i] {
        CoreQueue::Turn turn(q);
        order.push_back(i);  // one turn at a time: no lock needed
      });
      // Caller i has asked before caller i + 1 starts.
      while (q.Asked() < i + 2) std::this_thread::yield();
    }
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}
