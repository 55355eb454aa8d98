/*
 * Writes the scene as JSON: the time, the frame number and a flat list of objects. DumpObject
 * walks each root depth first, inactive objects included, and lists a parent before its children,
 * with the hierarchy kept in the "path" strings. Each component adds its own fields through a
 * JsonDumpWriter. WriteScene saves the same text and reports whether the stream is still good
 * after the write.
 */
#include "engine/core/Inspector.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

using ojson = nlohmann::ordered_json;

namespace {

// Puts fields straight into the given object, which must outlive the writer; a repeated name
// replaces the earlier value.
class JsonDumpWriter : public DumpWriter {
 public:
  explicit JsonDumpWriter(ojson& out) : m_out(out) {}
  void Field(std::string_view name, std::string_view value) override { m_out[std::string(name)] = std::string(value); }
  void Field(std::string_view name, float value) override { m_out[std::string(name)] = value; }
  void Field(std::string_view name, Vector2 v) override { m_out[std::string(name)] = {v.x, v.y}; }

 private:
  ojson& m_out;
};

ojson Vec(Vector3 v) { return ojson::array({v.x, v.y, v.z}); }

void DumpObject(const GameObject& go, const std::string& parentPath, ojson& list) {
  std::string path = parentPath.empty() ? go.name() : parentPath + "/" + go.name();
  ojson o;
  o["path"] = path;
  o["active"] = go.activeSelf();
  o["activeInHierarchy"] = go.activeInHierarchy();
  o["tag"] = go.tag();
  // Layer 5 is written as "UI" by default, while an unnamed layer is written as its number.
  o["layer"] = Layers::LayerToName(go.layer()).empty() ? ojson(go.layer()) : ojson(Layers::LayerToName(go.layer()));
  const Transform& t = go.transform();
  o["position"] = Vec(t.position());
  o["euler"] = Vec(t.eulerAngles());
  o["scale"] = Vec(t.localScale());
  ojson comps = ojson::array();
  ojson fields = ojson::object();
  // One writer serves all components of the object, so their fields share one set of names.
  JsonDumpWriter w(fields);
  for (const auto& c : go.components()) {
    comps.push_back(c->GetType().name);
    c->DumpFields(w);
  }
  o["components"] = std::move(comps);
  // Copied last, so component fields follow the common keys, and one with the same name as a
  // common key replaces its value.
  for (auto& [k, v] : fields.items()) o[k] = v;
  list.push_back(std::move(o));
  for (const Transform* c : t.children()) DumpObject(c->gameObject(), path, list);
}

}  // namespace

std::string Inspector::SceneJson() {
  ojson doc;
  doc["time"] = Time::time;
  doc["frame"] = Time::frameCount;
  ojson objects = ojson::array();
  for (const GameObject* r : World::Current().roots()) DumpObject(*r, "", objects);
  doc["objects"] = std::move(objects);
  return doc.dump(1);
}

bool Inspector::WriteScene(const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    Log::Error("cannot write the scene dump to " + file);
    return false;
  }
  out << SceneJson() << '\n';
  return static_cast<bool>(out);
}

}  // namespace engine
