/*
 * Keeps one name-ordered map of type records, filled by static registrars, while field lookups and
 * ancestry tests follow each record's base links.
 */
#include "engine/core/TypeInfo.h"

#include <map>

namespace engine {

const char* FieldKindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Vector2: return "vector2";
    case FieldKind::Vector3: return "vector3";
    case FieldKind::Vector4: return "vector4";
    case FieldKind::Quaternion: return "rotation";
    case FieldKind::Color: return "colour";
    case FieldKind::ObjectRef: return "object reference";
    case FieldKind::ComponentRef: return "component reference";
  }
  return "?";
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  // The type's own fields are searched before its base's, so a derived field hides a base field of
  // the same name.
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// Built on first call, because registrars in different source files run during static
// initialisation in no fixed order.
static std::map<std::string, const TypeInfo*, std::less<>>& Types() {
  static std::map<std::string, const TypeInfo*, std::less<>> types;
  return types;
}

// Stores the address, so the record must outlive the map; registering a name again replaces the
// earlier entry.
void TypeRegistry::Register(const TypeInfo& t) { Types()[t.name] = &t; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& types = Types();
  auto it = types.find(name);
  return it == types.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : Types()) out.push_back(t);
  return out;
}

}  // namespace engine
