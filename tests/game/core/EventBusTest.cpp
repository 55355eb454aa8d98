/*
 * Follows event records on their round trip: a record is acquired from the static ReferencePool,
 * filled, fired through a bus to the handlers registered under its ID, and returned to the pool by
 * the bus. A handler therefore must not keep the record after it returns. Each test has its own
 * bus, while the reference pool is shared by the whole process, so records taken without firing
 * are released by hand. PoolCore is tested apart, as a plain pool with its own callback.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "src/core/EventCore.h"
#include "src/core/EventMsg.h"

namespace {

struct Counter {
  int calls = 0;
  // A non-null marker that is never dereferenced, so a handler that received null can be told from
  // one that never ran.
  EventMsgArgs* last = reinterpret_cast<EventMsgArgs*>(1);
  void On(EventMsgArgs* a) {
    ++calls;
    last = a;
  }
};

using Handler = EventCore<EventMsgArgs>::Handler;

// The bus releases the record even when nobody listens, or it would leak. Reuse does not reset
// fields: 42 is still there, so whoever acquires a record must fill it.
TEST(EventBus, FiringWithoutHandlersStillReturnsTheRecordWithItsOldValues) {
  EventCore<EventMsgArgs> bus;
  auto* r = ReferencePool::Acquire<EventMsgArgs_Money>()->Fill(42);
  bus.Fire(r);
  auto* again = ReferencePool::Acquire<EventMsgArgs_Money>();
  EXPECT_EQ(again, r);
  EXPECT_EQ(again->Value, 42);
  ReferencePool::Release(again);
}

// Handlers for events fired by bare id receive null and must not read the record.
TEST(EventBus, FiringByIdPassesNoRecord) {
  EventCore<EventMsgArgs> bus;
  Counter c;
  bus.Register(static_cast<int>(EventMsgID::GameStart), Handler::Bind<Counter, &Counter::On>(&c));
  bus.Fire(static_cast<int>(EventMsgID::GameStart));
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(c.last, nullptr);
}

// Registrations are not merged. Two give two calls, and after one is removed the next event adds a
// single call, making three.
TEST(EventBus, AHandlerRegisteredTwiceRunsTwiceAndOneUnregisterRemovesOne) {
  EventCore<EventMsgArgs> bus;
  Counter c;
  const int id = static_cast<int>(EventMsgID::Energy);
  auto h = Handler::Bind<Counter, &Counter::On>(&c);
  bus.Register(id, h);
  bus.Register(id, h);
  bus.Fire(ReferencePool::Acquire<EventMsgArgs_Energy>()->Fill(true, 3, 50));
  EXPECT_EQ(c.calls, 2);
  EXPECT_TRUE(bus.Unregister(id, h));
  bus.Fire(ReferencePool::Acquire<EventMsgArgs_Energy>()->Fill(true, 4, 50));
  EXPECT_EQ(c.calls, 3);
}

// The result tells whether the id had any handlers, not whether this one was removed:
// unregistering hb returns true although only ha is registered.
TEST(EventBus, UnregisterRules) {
  EventCore<EventMsgArgs> bus;
  Counter a, b;
  auto ha = Handler::Bind<Counter, &Counter::On>(&a);
  auto hb = Handler::Bind<Counter, &Counter::On>(&b);
  EXPECT_FALSE(bus.Unregister(7, ha));  // never registered
  bus.Register(7, ha);
  EXPECT_TRUE(bus.Unregister(7, hb));  // registered id, handler absent
  EXPECT_EQ(bus.HandlerCount(7), 1u);
  EXPECT_TRUE(bus.Unregister(7, ha));
  EXPECT_FALSE(bus.Unregister(7, ha));  // the id left the map with its last handler
}

TEST(EventBus, HandlersRunInRegistrationOrderWithTheSameRecord) {
  EventCore<EventMsgArgs> bus;
  // Static because member functions of a local struct cannot use the automatic variables of the
  // enclosing function.
  static std::vector<int> order;
  order.clear();
  struct A {
    void On(EventMsgArgs* r) { order.push_back(static_cast<EventMsgArgs_Money*>(r)->Value); }
  };
  // The negated value shows which handler ran: 5 then -5 proves both the order and that the record
  // was still intact for the second.
  struct B {
    void On(EventMsgArgs* r) { order.push_back(-static_cast<EventMsgArgs_Money*>(r)->Value); }
  };
  A a;
  B b;
  bus.Register(3, Handler::Bind<A, &A::On>(&a));
  bus.Register(3, Handler::Bind<B, &B::On>(&b));
  bus.Fire(ReferencePool::Acquire<EventMsgArgs_Money>()->Fill(5));
  EXPECT_EQ(order, (std::vector<int>{5, -5}));
}

// A type of its own gets its own idle list, so records released by other tests do not shift the
// counts.
struct PoolProbe : EventMsgArgs {
  int ID() const override { return 99; }
};

// The limit is a warning, not a cap. Releases 1 to 20 are silent, 21 and 22 each log, and all 22
// records stay in the pool.
TEST(ReferencePoolTest, TheTwentyFirstIdleRecordLogsTheWarningOnEveryRelease) {
  engine::LogCapture log;
  std::vector<PoolProbe*> held;
  for (int i = 0; i < 22; ++i) held.push_back(ReferencePool::Acquire<PoolProbe>());
  EXPECT_NE(held[0], held[1]);  // acquired without a release in between: distinct
  for (int i = 0; i < 22; ++i) ReferencePool::Release(held[static_cast<size_t>(i)]);
  std::string warning = "Warning! 引用池对象" + ReferencePool::TypeName(typeid(PoolProbe)) + " 数量超过 20";
  EXPECT_EQ(log.Count(warning), 2);  // at 21 and 22 idle
  EXPECT_EQ(ReferencePool::IdleCount(typeid(PoolProbe)), 22);
  PoolProbe* again = ReferencePool::Acquire<PoolProbe>();
  EXPECT_EQ(again, held.back());  // last released first
  ReferencePool::Release(again);
}

// A name that is empty or unknown throws instead of returning null.
TEST(ReferencePoolTest, AcquireByNameKnowsRecordTypesAndRefusesOthers) {
  IReference* r = ReferencePool::Acquire("EventMsgArgs_Result");
  EXPECT_NE(dynamic_cast<EventMsgArgs_Result*>(r), nullptr);
  ReferencePool::Release(r);
  EXPECT_THROW(ReferencePool::Acquire(""), std::invalid_argument);
  EXPECT_THROW(ReferencePool::Acquire("NoSuchRecord"), std::invalid_argument);
}

// An empty PoolCore returns null and creates nothing, so the caller has to make the first object.
TEST(PoolCoreTest, RefusesNullAndRunsTheReleaseCallback) {
  int released = 0;
  PoolCore<int> pool([&](int*) { ++released; });
  EXPECT_FALSE(pool.Release(nullptr));
  EXPECT_EQ(pool.Get(), nullptr);
  EXPECT_TRUE(pool.Release(new int(3)));
  EXPECT_EQ(released, 1);
  EXPECT_EQ(pool.Count(), 1);
  // Get hands ownership back to the caller, and the unique_ptr frees the int.
  std::unique_ptr<int> back(pool.Get());
  EXPECT_EQ(*back, 3);
}

}  // namespace
