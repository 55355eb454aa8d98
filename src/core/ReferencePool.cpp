/*
 * Keeps idle records in one stack per concrete type and hands them out again by type or by
 * registered name. Release files a record under its run-time type, and both forms of Acquire look
 * in that stack before creating a new object.
 */
#include "src/core/ReferencePool.h"

#include <cxxabi.h>

#include <map>
#include <stdexcept>

#include "engine/core/Log.h"

namespace {
struct KnownType {
  std::string name;
  IReference* (*create)();
};
std::map<std::type_index, std::unique_ptr<PoolCore<IReference>>>& Pools() {
  static std::map<std::type_index, std::unique_ptr<PoolCore<IReference>>> pools;
  return pools;
}
// Built on first use, because REFERENCE_TYPE registers from static initialisers in other files,
// whose order against this one is not fixed.
std::map<std::type_index, KnownType>& Known() {
  static std::map<std::type_index, KnownType> known;
  return known;
}
}  // namespace

PoolCore<IReference>& ReferencePool::GetPool(std::type_index type) {
  auto& pools = Pools();
  auto it = pools.find(type);
  if (it == pools.end())
    it = pools.emplace(type, std::make_unique<PoolCore<IReference>>([](IReference* r) { r->Clear(); })).first;
  return *it->second;
}

void ReferencePool::RegisterType(std::type_index type, std::string name, IReference* (*create)()) {
  Known()[type] = {std::move(name), create};
}

std::string ReferencePool::TypeName(std::type_index type) {
  auto& known = Known();
  if (auto it = known.find(type); it != known.end()) return it->second.name;
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : type.name();
  // __cxa_demangle returns malloc'ed memory, so it is freed once copied; free accepts null.
  std::free(d);
  return out;
}

IReference* ReferencePool::Acquire(std::string_view typeFullName) {
  if (typeFullName.empty()) throw std::invalid_argument("Reference type is invalid ");
  for (auto& [type, k] : Known())
    if (k.name == typeFullName) {
      if (IReference* r = GetPool(type).Get()) return r;
      return k.create();
    }
  throw std::invalid_argument("Reference type '" + std::string(typeFullName) + "' is invalid ");
}

void ReferencePool::Release(IReference* reference) {
  if (!reference) return;
  // Uses the dynamic type, so a record passed as its base returns to its own pool. The null check
  // must come first, since typeid of a dereferenced null pointer throws.
  std::type_index type = typeid(*reference);
  PoolCore<IReference>& pool = GetPool(type);
  pool.Release(reference);
  // The record is kept either way; the 21st idle record of a type is the first to log.
  if (pool.Count() > warningCount)
    engine::Log::Error("Warning! 引用池对象" + TypeName(type) + " 数量超过 " + std::to_string(warningCount));
}

int ReferencePool::IdleCount(std::type_index type) { return GetPool(type).Count(); }
