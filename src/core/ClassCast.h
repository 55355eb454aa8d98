#pragma once
#include <typeinfo>
#include <unordered_map>

// `dynamic_cast<T*>(p)`, cast once per class of object and the answer remembered: for look-ups
// that run every frame over many objects (screens, level parts). Whether an object is a T
// depends on its class alone. Main thread only.
template <class T, class Base>
T* CastByClass(Base* p) {
  if (!p) return nullptr;
  static std::unordered_map<const std::type_info*, bool> known;
  auto [it, added] = known.try_emplace(&typeid(*p), false);
  if (added) it->second = dynamic_cast<T*>(p) != nullptr;
  return it->second ? static_cast<T*>(p) : nullptr;
}
