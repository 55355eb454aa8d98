#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Tags.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class GameObject;
class Transform;

// A decoded value of a serialised field.
struct FieldValue {
  FieldKind kind = FieldKind::Int;
  bool b = false;
  int i = 0;
  float f = 0;
  Vector4 v;            // vectors, colours (r, g, b, a) and rotations (x, y, z, w)
  std::string s;        // strings and reference paths
  bool isNull = false;  // a reference to nothing
  std::vector<FieldValue> list;
};

// An object template (`*.prefab.json`) or a scene (`*.scene.json`): a tree of objects with
// their transforms, components and field values, decoded and checked once at load.
class Template {
 public:
  struct Assign {
    const FieldInfo* field = nullptr;
    FieldValue value;
  };
  struct ComponentSpec {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<Assign> assigns;
  };
  struct Node {
    std::string name;
    std::string tag = Tags::Untagged;
    int layer = 0;
    bool active = true;
    int parent = -1;  // index into the node list; -1 for a root
    int refRoot = 0;  // root of the template that wrote this node; reference paths start there
    int childCount = 0;
    bool rect = false;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    ComponentSpec transformFields;  // fields of the rect transform, when rect
    std::vector<ComponentSpec> components;
  };

  // Parses template or scene JSON. On failure returns none and sets `error` to a message
  // naming the file and the JSON path.
  static std::shared_ptr<Template> Parse(std::string_view json, std::string_view file, bool scene, std::string* error);
  static std::shared_ptr<Template> LoadFile(const std::filesystem::path& file, std::string_view resourcePath, bool scene,
                                            std::string* error);

  const std::string& path() const { return m_path; }
  const std::vector<Node>& nodes() const { return m_nodes; }
  const std::string& name() const { return m_nodes.front().name; }

  // A new copy of the tree under `parent` (scene root when none), Awake/OnEnable run.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  GameObject* Instantiate(Vector3 position, Quaternion rotation, Transform* parent = nullptr) const;
  // Builds every root of a scene.
  void InstantiateScene() const;

 private:
  friend class TemplateParser;
  // The objects made for each node, by node index.
  using Made = std::vector<GameObject*, PoolAllocator<GameObject*>>;
  GameObject* Build(int rootNode, Transform* parent, Made& made) const;
  GameObject* BuildObjects(int rootNode, Transform* parent, Made& made) const;
  void ApplyFields(int rootNode, Made& made) const;
  std::pair<size_t, size_t> Span(int rootNode) const;
  std::string m_path;
  std::vector<Node> m_nodes;
  std::vector<int> m_roots;
};

GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

}  // namespace engine
