#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Reusable records named by (index, serial): a handle stays safe after its record is reused,
// because serials are never handed out twice (not even in a later world). T has a
// `uint32_t serial` and a `bool inUse`. Records never move, so references to them stay valid.
template <class T>
class RecordPool {
 public:
  void Reserve(size_t n) {
    m_records.reserve(n);
    m_free.reserve(n);
  }
  // A record from the free list, or a new one, marked in use with a fresh serial.
  uint32_t Take() {
    uint32_t index;
    if (!m_free.empty()) {
      index = m_free.back();
      m_free.pop_back();
    } else {
      index = static_cast<uint32_t>(m_records.size());
      m_records.push_back(std::make_unique<T>());
    }
    T& r = *m_records[index];
    r.serial = ++s_nextSerial;
    if (r.serial == 0) r.serial = ++s_nextSerial;  // 0 names nothing
    r.inUse = true;
    return index;
  }
  // Back to the free list; the caller has reset what it must.
  void Give(uint32_t index) {
    m_records[index]->inUse = false;
    m_free.push_back(index);
  }
  // The record in use under that name, or none.
  T* Find(uint32_t index, uint32_t serial) {
    if (serial == 0 || index >= m_records.size()) return nullptr;
    T& r = *m_records[index];
    return r.inUse && r.serial == serial ? &r : nullptr;
  }
  T& At(uint32_t index) { return *m_records[index]; }
  const T& At(uint32_t index) const { return *m_records[index]; }
  size_t size() const { return m_records.size(); }

 private:
  std::vector<std::unique_ptr<T>> m_records;
  std::vector<uint32_t> m_free;
  static inline uint32_t s_nextSerial = 0;
};

}  // namespace engine
