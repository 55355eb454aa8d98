/*
 * Reads a JSON description of an object tree into a flat list of nodes, then builds live objects
 * from that list as often as asked. Nodes refer to their parent and to their reference root by
 * index, and a parent stands before its children; building relies on both. A build goes in passes:
 * objects, components, field values, OnDeserialized, and last the root's active flag. References
 * therefore find their targets, and the tree stays inactive until its fields are filled. Bad input
 * is rejected while parsing, whereas a reference that finds nothing is only logged while building.
 */
#include "engine/core/Template.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Holds the names of the templates this thread is in the middle of parsing, outermost first. Parse
// pushes and pops; ParseNode searches it.
thread_local std::vector<std::string> t_loading;  // nested templates being read, for cycles

}  // namespace

// Fills a Template from parsed JSON, passing a JSON pointer along so that an error can name the
// exact spot. The code after a Fail relies on it not returning: ParseRoot, for one, dereferences
// `it` straight after the check.
class TemplateParser : public JsonReader {
 public:
  TemplateParser(std::string file, Template& out) : JsonReader(std::move(file)), m_out(out) {}

  // A scene has a list of roots; a plain template is itself one node, at index 0, and its keys are
  // checked in Head.
  void ParseRoot(const json& j, bool scene) {
    Object(j, "");
    if (scene) {
      for (auto& [k, v] : j.items())
        if (k != "roots" && k != "name") Fail(Member("", k), "unknown key");
      auto it = j.find("roots");
      if (it == j.end() || !it->is_array()) Fail("/roots", "a scene needs a list of roots");
      for (size_t i = 0; i < it->size(); ++i) {
        // ParseNode appends the root at the current end of the list and its descendants behind it,
        // so this index is known beforehand and m_roots is ascending. Span depends on that.
        int idx = static_cast<int>(m_out.m_nodes.size());
        m_out.m_roots.push_back(idx);
        ParseNode((*it)[i], Index("/roots", i), -1, idx);
      }
    } else {
      m_out.m_roots.push_back(0);
      ParseNode(j, "", -1, 0);
    }
  }

 private:
  float Coordinate(const json& j, const std::string& ptr) { return static_cast<float>(Number(j, ptr)); }

  // An array must have exactly n numbers, but an object may leave components out, and those stay
  // 0: {"y": 2} with n = 3 gives (0, 2, 0).
  Vector4 Vec(const json& j, int n, const std::string& ptr) {
    static const char* names[] = {"x", "y", "z", "w"};
    float c[4] = {0, 0, 0, 0};
    if (j.is_array()) {
      if (static_cast<int>(j.size()) != n) Fail(ptr, "expected " + std::to_string(n) + " numbers");
      for (int i = 0; i < n; ++i) c[i] = Coordinate(j[static_cast<size_t>(i)], Index(ptr, static_cast<size_t>(i)));
    } else if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
        int idx = -1;
        // Only the first n names count, so "w" is rejected in a vector of three.
        for (int i = 0; i < n; ++i)
          if (k == names[i]) idx = i;
        if (idx < 0) Fail(Member(ptr, k), "unknown component of a vector");
        c[idx] = Coordinate(v, Member(ptr, k));
      }
    } else {
      Fail(ptr, std::string("expected a vector, got ") + TypeName(j));
    }
    return {c[0], c[1], c[2], c[3]};
  }

  // An object with "w" is a quaternion and is normalized, so it need not be written at unit
  // length; the rest are Euler angles. An array is read as angles too, hence one of four numbers
  // fails.
  Quaternion Rotation(const json& j, const std::string& ptr) {
    if (j.is_object() && j.contains("w")) {
      Vector4 q = Vec(j, 4, ptr);
      return Quaternion{q.x, q.y, q.z, q.w}.normalized();
    }
    Vector4 e = Vec(j, 3, ptr);
    return Quaternion::Euler(e.x, e.y, e.z);
  }

  // Checks one JSON value against the field's kind and stores it in the matching member of
  // FieldValue. For a list field it is called once for each element.
  FieldValue Value(const FieldInfo& f, FieldKind kind, const json& j, const std::string& ptr) {
    FieldValue v;
    v.kind = kind;
    auto wrong = [&](const char* expected) {
      Fail(ptr, "field '" + f.name + "' expects " + expected + ", got " + TypeName(j));
    };
    switch (kind) {
      case FieldKind::Bool:
        if (!j.is_boolean()) wrong("a bool");
        v.b = j.get<bool>();
        break;
      case FieldKind::Int:
        if (!j.is_number_integer()) wrong("an integer");
        v.i = j.get<int>();
        break;
      case FieldKind::Float:
        // Integers pass too, so 3 may be written for 3.0.
        if (!j.is_number()) wrong("a number");
        v.f = j.get<float>();
        break;
      case FieldKind::String:
        if (!j.is_string()) wrong("a string");
        v.s = j.get<std::string>();
        break;
      case FieldKind::Vector2:
        // Tested here although Vec tests it as well, because this message can name the field.
        if (!j.is_array() && !j.is_object()) wrong("a vector2");
        v.v = Vec(j, 2, ptr);
        break;
      case FieldKind::Vector3:
        if (!j.is_array() && !j.is_object()) wrong("a vector3");
        v.v = Vec(j, 3, ptr);
        break;
      case FieldKind::Vector4:
        if (!j.is_array() && !j.is_object()) wrong("a vector4");
        v.v = Vec(j, 4, ptr);
        break;
      case FieldKind::Quaternion: {
        if (!j.is_array() && !j.is_object()) wrong("a rotation");
        Quaternion q = Rotation(j, ptr);
        // Vectors, rotations and colours share the one four-component member v; ApplyValue unpacks
        // it by kind.
        v.v = {q.x, q.y, q.z, q.w};
        break;
      }
      case FieldKind::Color: {
        if (j.is_string()) {
          auto c = Color::Parse(j.get<std::string>());
          if (!c) Fail(ptr, "field '" + f.name + "' expects a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
          v.v = {c->r, c->g, c->b, c->a};
        } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
          Vector4 c = Vec(j, static_cast<int>(j.size()), ptr);
          // Three numbers mean an opaque colour: [1, 0, 0] becomes (1, 0, 0, 1).
          v.v = j.size() == 3 ? Vector4{c.x, c.y, c.z, 1} : c;
        } else {
          wrong("a colour");
        }
        break;
      }
      case FieldKind::ObjectRef:
      case FieldKind::ComponentRef:
        // References are kept as path text, since no object exists at parse time; ResolveRef looks
        // them up in each build.
        if (j.is_null()) {
          v.isNull = true;
        } else if (j.is_string()) {
          v.s = j.get<std::string>();
        } else {
          wrong("a path from the template root");
        }
        break;
    }
    return v;
  }

  // With `fixedType` the caller has already chosen the type, as for "rect", and a "type" key is
  // then looked up like an ordinary field.
  Template::ComponentSpec Component(const json& j, const std::string& ptr, const TypeInfo* fixedType) {
    Template::ComponentSpec spec;
    if (!j.is_object()) Fail(ptr, std::string("expected a component object, got ") + TypeName(j));
    if (fixedType) {
      spec.type = fixedType;
    } else {
      auto t = j.find("type");
      if (t == j.end() || !t->is_string()) Fail(ptr + "/type", "a component needs a type name");
      spec.type = TypeRegistry::Find(t->get<std::string>());
      if (!spec.type) Fail(ptr + "/type", "unknown component type '" + t->get<std::string>() + "'");
      // Checked here so that BuildObjects can call `create` without a test.
      if (!spec.type->create) Fail(ptr + "/type", "component type '" + spec.type->name + "' cannot be created");
    }
    for (auto& [k, v] : j.items()) {
      std::string fp = Member(ptr, k);
      if (k == "type" && !fixedType) continue;
      if (k == "enabled") {
        if (!v.is_boolean()) Fail(fp, "'enabled' expects a bool");
        spec.enabled = v.get<bool>();
        continue;
      }
      const FieldInfo* f = spec.type->FindField(k);
      if (!f) Fail(fp, "unknown field '" + k + "' of " + spec.type->name);
      Template::Assign a;
      // The template stores this pointer and uses it in each build, so the type's field records
      // must stay in place for as long as the template lives.
      a.field = f;
      if (f->isList) {
        if (!v.is_array()) Fail(fp, "field '" + k + "' expects a list, got " + TypeName(v));
        // The outer value only carries the kind and the list; each element is a FieldValue of its
        // own.
        a.value.kind = f->kind;
        for (size_t i = 0; i < v.size(); ++i) a.value.list.push_back(Value(*f, f->kind, v[i], Index(fp, i)));
      } else {
        a.value = Value(*f, f->kind, v, fp);
      }
      spec.assigns.push_back(std::move(a));
    }
    return spec;
  }

  // Changes only what the JSON names. That makes it serve nested templates as well: run over a
  // copied root, it overrides the given keys and leaves the others as the nested template set
  // them.
  void Head(Template::Node& n, const json& j, const std::string& ptr) {
    for (auto& [k, v] : j.items()) {
      std::string fp = Member(ptr, k);
      if (k == "name") {
        if (!v.is_string()) Fail(fp, "'name' expects a string");
        n.name = v.get<std::string>();
      } else if (k == "tag") {
        if (!v.is_string()) Fail(fp, "'tag' expects a string");
        n.tag = v.get<std::string>();
      } else if (k == "layer") {
        if (v.is_number_integer()) {
          n.layer = v.get<int>();
          if (n.layer < 0 || n.layer > 31) Fail(fp, "layer out of range 0..31");
        } else if (v.is_string()) {
          // A negative result marks an unknown name.
          n.layer = Layers::NameToLayer(v.get<std::string>());
          if (n.layer < 0) Fail(fp, "unknown layer '" + v.get<std::string>() + "'");
        } else {
          Fail(fp, "'layer' expects a name or a number");
        }
      } else if (k == "active") {
        if (!v.is_boolean()) Fail(fp, "'active' expects a bool");
        n.active = v.get<bool>();
      } else if (k == "transform") {
        if (!v.is_object()) Fail(fp, "'transform' expects an object");
        for (auto& [tk, tv] : v.items()) {
          std::string tp = Member(fp, tk);
          if (tk == "position") {
            Vector4 p = Vec(tv, 3, tp);
            n.position = {p.x, p.y, p.z};
          } else if (tk == "rotation") {
            n.rotation = Rotation(tv, tp);
          } else if (tk == "scale") {
            Vector4 s = Vec(tv, 3, tp);
            n.scale = {s.x, s.y, s.z};
          } else {
            Fail(tp, "unknown transform key");
          }
        }
      } else if (k == "rect") {
        const TypeInfo* rt = TypeRegistry::Find("RectTransform");
        if (!rt) Fail(fp, "rect transforms are not available");
        n.rect = true;
        Template::ComponentSpec spec = Component(v, fp, rt);
        // Appended, not replaced. When a nested root already assigns the same field, both
        // assignments run in order and the outer one, coming later, wins.
        for (auto& a : spec.assigns) n.transformFields.assigns.push_back(std::move(a));
        n.transformFields.type = rt;
      } else if (k != "components" && k != "children" && k != "template") {
        // The three keys let through above are read by Tail and ParseNode.
        Fail(fp, "unknown key");
      }
    }
  }

  // Adds to what the node already has, so components and children written beside "template" come
  // after the nested ones. The node is passed by index because parsing children grows m_nodes and
  // may move its elements.
  void Tail(int self, const json& j, const std::string& ptr, int refRoot) {
    if (auto c = j.find("components"); c != j.end()) {
      if (!c->is_array()) Fail(ptr + "/components", "expects a list");
      for (size_t i = 0; i < c->size(); ++i) {
        auto spec = Component((*c)[i], Index(ptr + "/components", i), nullptr);
        m_out.m_nodes[static_cast<size_t>(self)].components.push_back(std::move(spec));
      }
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      if (!ch->is_array()) Fail(ptr + "/children", "expects a list");
      for (size_t i = 0; i < ch->size(); ++i) ParseNode((*ch)[i], Index(ptr + "/children", i), self, refRoot);
    }
  }

  // Appends the node, then its subtree, depth first. A subtree therefore fills one unbroken run of
  // indices, and a parent's index is lower than its children's.
  void ParseNode(const json& j, const std::string& ptr, int parent, int refRoot) {
    Object(j, ptr);
    int self = static_cast<int>(m_out.m_nodes.size());
    // A root is the starting point for its own relative references.
    if (parent < 0) refRoot = self;
    if (auto t = j.find("template"); t != j.end()) {
      if (!t->is_string()) Fail(ptr + "/template", "expects a resource path");
      std::string path = t->get<std::string>();
      // While A reads B the list holds A and B, so a B that names A fails here instead of nesting
      // without end.
      for (const std::string& l : t_loading)
        if (l == path) Fail(ptr + "/template", "template '" + path + "' contains itself");
      // A missing one fails this template, whose error names the file and the pointer.
      if (!Resources::Exists(path, ResourceKind::Template)) Fail(ptr + "/template", "no template at '" + path + "'");
      auto nested = Resources::LoadTemplate(path);
      if (!nested) Fail(ptr + "/template", "no template at '" + path + "'");
      // Copy the nested tree; its references stay relative to its own root.
      for (const Template::Node& src : nested->m_nodes) {
        // Copied because the loaded template is shared and must not take on this node's overrides.
        Template::Node n = src;
        // The nested root hangs on this node's parent, and other indices shift by self: with self
        // = 5, a nested node with parent 1 and refRoot 0 gets 6 and 5.
        n.parent = src.parent < 0 ? parent : src.parent + self;
        n.refRoot = src.refRoot + self;
        m_out.m_nodes.push_back(std::move(n));
      }
      // Taken only after the loop, as push_back may move the nodes, and not used once Tail starts
      // adding more.
      Template::Node& root = m_out.m_nodes[static_cast<size_t>(self)];
      Head(root, j, ptr);
      // Children added here resolve references from the outer refRoot. Components added here sit
      // on the nested root, whose refRoot is itself, so theirs start there.
      Tail(self, j, ptr, refRoot);
      return;
    }
    Template::Node n;
    n.parent = parent;
    n.refRoot = refRoot;
    n.name = "GameObject";
    // Must come before Tail, which stores components in this slot and gives its index to the
    // children.
    m_out.m_nodes.push_back(std::move(n));
    Head(m_out.m_nodes[static_cast<size_t>(self)], j, ptr);
    Tail(self, j, ptr, refRoot);
  }

  Template& m_out;
};

// Returns null and fills `error` on bad input. `file` serves three purposes: it names the source
// in parse errors, prefixes errors logged during a build, and is the entry that the cycle check
// compares.
std::shared_ptr<Template> Template::Parse(std::string_view text, std::string_view file, bool scene, std::string* error) {
  auto t = std::make_shared<Template>();
  t->m_path = std::string(file);
  TemplateParser parser(std::string(file), *t);
  bool ok = parser.Read(text, error, [&](const json& j) {
    // Popped however the read ends, so that a failed nested template does not look like a cycle.
    struct Loading {
      explicit Loading(std::string f) { t_loading.push_back(std::move(f)); }
      ~Loading() { t_loading.pop_back(); }
    } loading{std::string(file)};
    parser.ParseRoot(j, scene);
  });
  if (!ok) return nullptr;
  // A scene with an empty root list is valid and builds nothing.
  if (t->m_nodes.empty() && !scene) {
    if (error) *error = std::string(file) + ": empty template";
    return nullptr;
  }
  for (const Node& n : t->m_nodes)
    if (n.parent >= 0) ++t->m_nodes[static_cast<size_t>(n.parent)].childCount;
  return t;
}

std::shared_ptr<Template> Template::LoadFile(const std::filesystem::path& file, std::string_view resourcePath, bool scene,
                                             std::string* error) {
  std::string text;
  if (!Resources::ReadFile(file, text, error)) return nullptr;
  // The resource path is preferred as the name because "template" keys hold resource paths, and
  // the cycle check compares the two as text.
  auto t = Parse(text, resourcePath.empty() ? file.string() : std::string(resourcePath), scene, error);
  if (!t && error) {
    // Name the file on disk as well as the resource path.
    *error = file.string() + " (" + *error + ")";
  }
  return t;
}

// ---- instantiation -------------------------------------------------------------------

static void ApplyValue(void* member, const FieldInfo& f, const FieldValue& v) {
  // The casts trust `kind` to match the member's real C++ type, because `member` is a bare
  // address. Int goes through the field's own setter instead.
  switch (v.kind) {
    case FieldKind::Bool: *static_cast<bool*>(member) = v.b; break;
    case FieldKind::Int: f.setInt(member, v.i); break;
    case FieldKind::Float: *static_cast<float*>(member) = v.f; break;
    case FieldKind::String: *static_cast<std::string*>(member) = v.s; break;
    case FieldKind::Vector2: *static_cast<Vector2*>(member) = {v.v.x, v.v.y}; break;
    case FieldKind::Vector3: *static_cast<Vector3*>(member) = {v.v.x, v.v.y, v.v.z}; break;
    case FieldKind::Vector4: *static_cast<Vector4*>(member) = v.v; break;
    case FieldKind::Quaternion: *static_cast<Quaternion*>(member) = {v.v.x, v.v.y, v.v.z, v.v.w}; break;
    case FieldKind::Color: *static_cast<Color*>(member) = {v.v.x, v.v.y, v.v.z, v.v.w}; break;
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: break;  // resolved once the whole tree exists
  }
}

// "a/b" from the template's root, "." for the root itself, "/Root/a" from a scene root.
static Transform* FindRef(const std::string& path, GameObject* refRoot) {
  // The path must not be empty, since front() is called on it; ResolveRef filters that case out.
  if (path == ".") return &refRoot->transform();
  if (path.front() != '/') return refRoot->transform().Find(path);
  std::string_view p(path);
  p.remove_prefix(1);
  // "/Root/a" splits into the root "Root" and the path "a"; "/Root" has no second slash, so the
  // root itself is the answer.
  size_t slash = p.find('/');
  GameObject* root = World::Current().FindRoot(p.substr(0, slash));
  if (!root) return nullptr;
  return slash == std::string_view::npos ? &root->transform() : root->transform().Find(p.substr(slash + 1));
}

// A path that leads nowhere, or to an object without the wanted component, is logged and gives
// null, so the build goes on. A null or an empty path gives null without a message.
static Object* ResolveRef(const FieldInfo& f, const FieldValue& v, GameObject* refRoot, const std::string& tmpl) {
  if (v.isNull || v.s.empty()) return nullptr;
  Transform* t = FindRef(v.s, refRoot);
  if (!t) {
    Log::Error(tmpl + ": reference '" + v.s + "' of field '" + f.name + "' names no object");
    return nullptr;
  }
  if (f.kind == FieldKind::ObjectRef) return &t->gameObject();
  Component* c = t->gameObject().GetComponent(*f.refType);
  if (!c) Log::Error(tmpl + ": '" + v.s + "' has no " + f.refType->name + " for field '" + f.name + "'");
  return c;
}

// Fields the template does not name keep the value their constructor gave them.
static void ApplyAssigns(Component& c, const std::vector<Template::Assign>& assigns, GameObject* refRoot,
                         const std::string& tmpl) {
  for (const Template::Assign& a : assigns) {
    const FieldInfo& f = *a.field;
    void* member = f.member(c);
    bool isRef = f.kind == FieldKind::ObjectRef || f.kind == FieldKind::ComponentRef;
    if (f.isList) {
      // Sized before element addresses are taken, since resizing can move the elements.
      f.resize(member, a.value.list.size());
      for (size_t i = 0; i < a.value.list.size(); ++i) {
        void* el = f.element(member, i);
        if (isRef)
          f.setRef(el, ResolveRef(f, a.value.list[i], refRoot, tmpl));
        else
          ApplyValue(el, f, a.value.list[i]);
      }
    } else if (isRef) {
      f.setRef(member, ResolveRef(f, a.value, refRoot, tmpl));
    } else {
      ApplyValue(member, f, a.value);
    }
  }
}

// Builds the tree of one root and leaves it inactive; the caller sets the final active flag.
GameObject* Template::Build(int rootNode, Transform* parent, Made& made) const {
  GameObject* root = BuildObjects(rootNode, parent, made);
  ApplyFields(rootNode, made);
  return root;
}

// The nodes of one root as a half-open range, ending where the next root starts. With roots 0, 4
// and 9 among 12 nodes, root 4 gives {4, 9} and root 9 gives {9, 12}.
std::pair<size_t, size_t> Template::Span(int rootNode) const {
  size_t end = m_nodes.size();
  for (size_t r = 0; r < m_roots.size(); ++r)
    if (m_roots[r] == rootNode && r + 1 < m_roots.size()) end = static_cast<size_t>(m_roots[r + 1]);
  return {static_cast<size_t>(rootNode), end};
}

GameObject* Template::BuildObjects(int rootNode, Transform* parent, Made& made) const {
  World& w = World::Current();
  auto [begin, end] = Span(rootNode);
  // Indexed by node number over the whole template. Scene roots share one `made`, so it is sized
  // on the first call only and later roots keep the earlier entries.
  if (made.size() != m_nodes.size()) made.assign(m_nodes.size(), nullptr);

  // 1. Objects, all held inactive through the root until the tree is complete.
  for (size_t i = begin; i < end; ++i) {
    const Node& n = m_nodes[i];
    GameObject* go = w.Adopt(std::unique_ptr<GameObject>(new GameObject(n.name, n.rect)));
    // Lists at their final size at once, rather than grown a step at a time.
    go->m_components.reserve(1 + n.components.size());
    go->transform().m_children.reserve(static_cast<size_t>(n.childCount));
    go->m_tag = n.tag;
    go->m_layer = n.layer;
    // Only the root's flag is overridden; descendants keep their own, and the root's real one is
    // applied by the Instantiate functions.
    go->m_activeSelf = i == begin ? false : n.active;
    Transform& t = go->transform();
    t.m_localPosition = n.position;
    t.m_localRotation = n.rotation;
    t.m_localScale = n.scale;
    if (i == begin) {
      if (parent) {
        // Only the root goes through SetParent or AddRoot, since it joins the existing world;
        // links inside the new tree are written directly below.
        t.SetParent(parent, false);
      } else {
        w.AddRoot(go);
      }
    } else {
      // Already made, because a parent's index is lower than its child's.
      Transform& pt = made[static_cast<size_t>(n.parent)]->transform();
      t.m_parent = &pt;
      pt.m_children.push_back(&t);
    }
    made[i] = go;
  }
  // 2. Components; their fields once every object exists (references need them).
  for (size_t i = begin; i < end; ++i) {
    const Node& n = m_nodes[i];
    GameObject* go = made[i];
    for (const ComponentSpec& spec : n.components) {
      // One component per spec, in order, behind the transform in slot 0; ApplyFields matches them
      // up by position.
      Component* c = go->Attach(std::unique_ptr<Component>(spec.type->create()));
      c->m_enabled = spec.enabled;
      c->SyncRunnable();
    }
  }
  return made[begin];
}

// Requires BuildObjects to have run for this root and for the roots its references point into.
void Template::ApplyFields(int rootNode, Made& made) const {
  auto [begin, end] = Span(rootNode);
  for (size_t i = begin; i < end; ++i) {
    const Node& n = m_nodes[i];
    GameObject* go = made[i];
    // Nodes of a nested template resolve relative paths from that template's root, not from the
    // outer one.
    GameObject* refRoot = made[static_cast<size_t>(n.refRoot)];
    if (n.rect) ApplyAssigns(go->transform(), n.transformFields.assigns, refRoot, m_path);
    // Offset by one for the transform, so spec 0 belongs to components()[1]. This holds only while
    // Attach adds exactly one entry for each spec.
    for (size_t k = 0; k < n.components.size(); ++k)
      ApplyAssigns(*go->components()[k + 1], n.components[k].assigns, refRoot, m_path);
  }
  // A separate loop, so that OnDeserialized sees the fields of the whole tree filled in. In a
  // scene, the roots that come later are not filled yet.
  for (size_t i = begin; i < end; ++i)
    for (auto& c : made[i]->components()) c->OnDeserialized();
  // Position, rotation and scale were written straight into the members, so the transforms are
  // marked by hand.
  for (size_t i = begin; i < end; ++i) made[i]->transform().MarkDirty();
}

GameObject* Template::Instantiate(Transform* parent) const {
  Made made;
  // Builds the first root only, and needs one to exist; Parse gives a plain template its root 0.
  GameObject* root = Build(m_roots.front(), parent, made);
  // Comes last, so that whatever activation starts finds a finished tree.
  root->SetActive(m_nodes[static_cast<size_t>(m_roots.front())].active);
  return root;
}

GameObject* Template::Instantiate(Vector3 position, Quaternion rotation, Transform* parent) const {
  Made made;
  GameObject* root = Build(m_roots.front(), parent, made);
  // The given pose replaces the template's own root position and rotation, and is set before
  // activation so that components start in the right place.
  root->transform().SetPositionAndRotation(position, rotation);
  root->SetActive(m_nodes[static_cast<size_t>(m_roots.front())].active);
  return root;
}

void Template::InstantiateScene() const {
  std::vector<GameObject*> roots;
  Made made;
  // Every root first, so that "/Root/child" references may point at any root of the scene.
  for (int r : m_roots) roots.push_back(BuildObjects(r, nullptr, made));
  for (int r : m_roots) ApplyFields(r, made);
  // Roots are activated in file order once all are built and filled, so a component starting in
  // the first root can already reach objects under the last.
  for (size_t k = 0; k < roots.size(); ++k) roots[k]->SetActive(m_nodes[static_cast<size_t>(m_roots[k])].active);
}

GameObject* Instantiate(const Template& t, Transform* parent) { return t.Instantiate(parent); }
GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
  return t.Instantiate(position, rotation, parent);
}

}  // namespace engine
