#pragma once
// A bounded pool of store connections: a lease takes a free one, opens a new one while under the
// limit, else waits for one to come back.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nftservice {

template <typename Conn>
class ConnectionPool {
 public:
  ConnectionPool(int max, std::function<std::unique_ptr<Conn>()> open)
      : m_max(max < 1 ? 1 : max), m_open(std::move(open)) {}
  void Add(std::unique_ptr<Conn> c) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free.push_back(std::move(c));
    ++m_total;
  }

  class Lease {
   public:
    explicit Lease(ConnectionPool& pool) : m_pool(pool) {
      std::unique_lock<std::mutex> lock(pool.m_mutex);
      for (;;) {
        if (!pool.m_free.empty()) {
          conn = std::move(pool.m_free.back());
          pool.m_free.pop_back();
          return;
        }
        if (pool.m_total < pool.m_max) {
          ++pool.m_total;
          lock.unlock();
          try {
            conn = pool.m_open();
          } catch (...) {
            std::lock_guard<std::mutex> again(pool.m_mutex);
            --pool.m_total;
            throw;
          }
          return;
        }
        pool.m_cv.wait(lock);
      }
    }
    ~Lease() {
      std::lock_guard<std::mutex> lock(m_pool.m_mutex);
      m_pool.m_free.push_back(std::move(conn));
      m_pool.m_cv.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Conn* operator->() { return conn.get(); }
    Conn& operator*() { return *conn; }
    std::unique_ptr<Conn> conn;  // replaceable when a connection breaks

   private:
    ConnectionPool& m_pool;
  };

 private:
  int m_max, m_total = 0;
  std::function<std::unique_ptr<Conn>()> m_open;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<std::unique_ptr<Conn>> m_free;
};

}  // namespace nftservice
