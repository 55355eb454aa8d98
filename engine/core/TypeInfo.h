#pragma once
// Run-time type records for components: a name, a base, a factory and the table of
// serialised fields that templates fill in.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class GameObject;
struct TypeInfo;

enum class FieldKind { Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, ObjectRef, ComponentRef };

const char* FieldKindName(FieldKind k);

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool isList = false;
  const TypeInfo* refType = nullptr;  // for ComponentRef: the referenced component type
  std::function<void*(Component&)> member;
  // Writes an int into the member (plain int or an enumeration).
  std::function<void(void* member, int value)> setInt;
  // For a Ref member: points it at `target` (a GameObject or a Component of refType), or clears it.
  std::function<void(void* member, Object* target)> setRef;
  // For a list member: resizes it and returns an element's address.
  std::function<void(void* list, size_t n)> resize;
  std::function<void*(void* list, size_t i)> element;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  Component* (*create)() = nullptr;  // none for abstract types
  bool (*isInstance)(const Component*) = nullptr;
  std::vector<FieldInfo> fields;  // this type's own fields; bases hold theirs

  const FieldInfo* FindField(std::string_view n) const;
  bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
 public:
  static void Register(const TypeInfo& t);
  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();
};

template <class M>
struct FieldTraits;
template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
};
template <>
struct FieldTraits<int> {
  static constexpr FieldKind kind = FieldKind::Int;
};
template <>
struct FieldTraits<float> {
  static constexpr FieldKind kind = FieldKind::Float;
};
template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
};
template <>
struct FieldTraits<Vector2> {
  static constexpr FieldKind kind = FieldKind::Vector2;
};
template <>
struct FieldTraits<Vector3> {
  static constexpr FieldKind kind = FieldKind::Vector3;
};
template <>
struct FieldTraits<Vector4> {
  static constexpr FieldKind kind = FieldKind::Vector4;
};
template <>
struct FieldTraits<Quaternion> {
  static constexpr FieldKind kind = FieldKind::Quaternion;
};
template <>
struct FieldTraits<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
};

template <class T>
class FieldTable {
 public:
  explicit FieldTable(TypeInfo& info) : m_info(info) {}

  // Declares a serialised member; its default stays in the member's initialiser.
  template <class M, class C>
  FieldTable& Add(const char* name, M C::*ptr) {
    static_assert(std::is_base_of_v<C, T>, "field must belong to the type or a base");
    FieldInfo f;
    f.name = name;
    f.member = [ptr](Component& c) -> void* { return &(static_cast<T&>(c).*ptr); };
    Describe<M>(f);
    m_info.fields.push_back(std::move(f));
    return *this;
  }

 private:
  template <class M>
  static void Describe(FieldInfo& f);
  TypeInfo& m_info;
};

template <class X>
struct IsRef : std::false_type {};
template <class X>
struct IsRef<Ref<X>> : std::true_type {
  using Target = X;
};
template <class X>
struct IsVector : std::false_type {};
template <class X>
struct IsVector<std::vector<X>> : std::true_type {
  using Element = X;
};

template <class T>
template <class M>
void FieldTable<T>::Describe(FieldInfo& f) {
  if constexpr (IsVector<M>::value) {
    using E = typename IsVector<M>::Element;
    Describe<E>(f);
    f.isList = true;
    f.resize = [](void* list, size_t n) { static_cast<M*>(list)->resize(n); };
    f.element = [](void* list, size_t i) -> void* { return &(*static_cast<M*>(list))[i]; };
  } else if constexpr (IsRef<M>::value) {
    using X = typename IsRef<M>::Target;
    if constexpr (std::is_same_v<X, GameObject>) {
      f.kind = FieldKind::ObjectRef;
      f.setRef = [](void* m, Object* o) { *static_cast<M*>(m) = static_cast<X*>(o); };
    } else {
      f.kind = FieldKind::ComponentRef;
      f.refType = &X::StaticType();
      f.setRef = [](void* m, Object* o) { *static_cast<M*>(m) = dynamic_cast<X*>(o); };
    }
  } else if constexpr (std::is_enum_v<M>) {
    f.kind = FieldKind::Int;
    f.setInt = [](void* m, int v) { *static_cast<M*>(m) = static_cast<M>(v); };
  } else {
    f.kind = FieldTraits<M>::kind;
    if constexpr (std::is_same_v<M, int>) f.setInt = [](void* m, int v) { *static_cast<int*>(m) = v; };
  }
}

// Which of the frame's FixedUpdate/Update/LateUpdate calls a component of type T needs, one bit
// each (FrameCall): most (transforms, renderers, colliders) keep the empty ones and stay out of
// those loops. An override the engine cannot see from here (a private one) counts as all three.
enum FrameCall : unsigned char { kFixedUpdateCall = 1, kUpdateCall = 2, kLateUpdateCall = 4 };
template <class T>
constexpr unsigned char FrameCallsOf() {
  if constexpr (requires {
                  &T::Update;
                  &T::FixedUpdate;
                  &T::LateUpdate;
                }) {
    using Empty = void (Component::*)();
    return static_cast<unsigned char>((std::is_same_v<decltype(&T::FixedUpdate), Empty> ? 0 : kFixedUpdateCall) |
                                      (std::is_same_v<decltype(&T::Update), Empty> ? 0 : kUpdateCall) |
                                      (std::is_same_v<decltype(&T::LateUpdate), Empty> ? 0 : kLateUpdateCall));
  } else {
    return kFixedUpdateCall | kUpdateCall | kLateUpdateCall;
  }
}
// Records on a new component which frame calls its type needs; returns it.
Component* MarkFrameCalls(Component* c, unsigned char calls);

template <class T, class Base>
TypeInfo MakeTypeInfo(const char* name, void (*describe)(FieldTable<T>&)) {
  TypeInfo info;
  info.name = name;
  if constexpr (!std::is_same_v<T, Base>) info.base = &Base::StaticType();
  if constexpr (!std::is_abstract_v<T>)
    info.create = []() -> Component* { return MarkFrameCalls(new T(), FrameCallsOf<T>()); };
  info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  FieldTable<T> table(info);
  if (describe) describe(table);
  return info;
}

template <class T>
struct TypeRegistrar {
  TypeRegistrar() { TypeRegistry::Register(T::StaticType()); }
};

}  // namespace engine

// In a component class body.
#define ENGINE_COMPONENT(T) \
 public: \
  static const ::engine::TypeInfo& StaticType(); \
  const ::engine::TypeInfo& GetType() const override { return StaticType(); } \
\
 private:

// In the component's .cpp, inside its namespace, followed by the body that lists the fields:
//   ENGINE_REGISTER_COMPONENT(PartDoor, PartBase) { fields.Add("m_speed", &PartDoor::m_speed); }
#define ENGINE_REGISTER_COMPONENT_NAMED(T, Base, Name) \
  static void T##_DescribeFields(::engine::FieldTable<T>& fields); \
  const ::engine::TypeInfo& T::StaticType() { \
    static const ::engine::TypeInfo info = ::engine::MakeTypeInfo<T, Base>(Name, &T##_DescribeFields); \
    return info; \
  } \
  static const ::engine::TypeRegistrar<T> T##_registrar; \
  static void T##_DescribeFields([[maybe_unused]] ::engine::FieldTable<T>& fields)

#define ENGINE_REGISTER_COMPONENT(T, Base) ENGINE_REGISTER_COMPONENT_NAMED(T, Base, #T)
