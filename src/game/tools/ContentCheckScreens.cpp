// content-check's reading of the screens: a screen is wired by the references its template
// writes into its class's fields, so every reference must name an object of the right type,
// and a screen's own class must have each of its reference fields set. A sprite renderer's
// picture must be one it can draw.
#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/SpriteRenderer.h"
#include "src/game/tools/ContentCheck.h"

namespace fs = std::filesystem;

namespace {

bool IsReference(const engine::FieldInfo& f) {
  return f.kind == engine::FieldKind::ObjectRef || f.kind == engine::FieldKind::ComponentRef;
}

// The node a reference path names, from the root of the template that wrote it; -1 when none.
// Scene paths ("/Root/...") name objects outside the template and are not followed.
int Resolve(const engine::Template& t, int refRoot, const std::string& path) {
  if (path == ".") return refRoot;
  const auto& nodes = t.nodes();
  int at = refRoot;
  for (size_t from = 0; at >= 0 && from <= path.size();) {
    size_t slash = std::min(path.find('/', from), path.size());
    std::string_view step(path.data() + from, slash - from);
    int next = -1;
    for (size_t i = 0; i < nodes.size() && next < 0; ++i)
      if (nodes[i].parent == at && nodes[i].name == step) next = static_cast<int>(i);
    at = next;
    from = slash + 1;
  }
  return at;
}

bool Carries(const engine::Template::Node& n, const engine::TypeInfo& want) {
  if (want.IsA(engine::Transform::StaticType())) {
    // Every object has a transform; a rect node's is a RectTransform.
    const engine::TypeInfo* rect = engine::TypeRegistry::Find("RectTransform");
    return &want == &engine::Transform::StaticType() || (n.rect && rect && rect->IsA(want));
  }
  return std::any_of(n.components.begin(), n.components.end(),
                     [&](const engine::Template::ComponentSpec& c) { return c.type && c.type->IsA(want); });
}


}  // namespace

std::vector<std::string> ContentCheck::LoadAllTemplates() {
  std::vector<std::string> paths;
  std::error_code ec;
  const std::string ending = ".prefab.json";
  for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string rel = fs::relative(it->path(), m_root, ec).generic_string();
    if (it->is_regular_file() && rel.size() > ending.size() && rel.ends_with(ending))
      paths.push_back(rel.substr(0, rel.size() - ending.size()));
  }
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) LoadTemplate(path, "a template of the content");
  return paths;
}

void ContentCheck::CheckScreens() {
  for (const std::string& path : LoadAllTemplates())
    if (auto t = LoadTemplate(path, "a template of the content")) {
      CheckReferences(path, *t);
      CheckSpritePictures(path, *t);
    }
}

// A sprite renderer draws a picture file; a sprite recipe (a UI image's) or a missing file
// leaves it a plain square, and the game only logs it when the object first shows.
void ContentCheck::CheckSpritePictures(const std::string& path, const engine::Template& t) {
  std::string file = FileOf(path, engine::ResourceExtensions(engine::ResourceKind::Template));
  for (const engine::Template::Node& n : t.nodes())
    for (const engine::Template::ComponentSpec& c : n.components) {
      if (!c.type || !c.type->IsA(engine::SpriteRenderer::StaticType())) continue;
      for (const engine::Template::Assign& a : c.assigns) {
        if (a.field->name != "sprite" || a.value.s.empty()) continue;
        if (engine::Resources::Exists(a.value.s, engine::ResourceKind::Picture)) continue;
        bool recipe = engine::Resources::Resolve(a.value.s, std::vector<std::string>{".sprite.json"}).has_value();
        Problem(file, "the sprite renderer of '" + n.name + "' names " +
                          (recipe ? "the sprite recipe '" + a.value.s + "': it draws pictures (.png) only"
                                  : "no picture: '" + a.value.s + "'"));
      }
    }
}

void ContentCheck::CheckReferences(const std::string& path, const engine::Template& t) {
  std::string file = FileOf(path, engine::ResourceExtensions(engine::ResourceKind::Template));
  const auto& nodes = t.nodes();
  for (const engine::Template::Node& n : nodes)
    for (const engine::Template::ComponentSpec& c : n.components)
      for (const engine::Template::Assign& a : c.assigns) {
        if (!IsReference(*a.field)) continue;
        std::string owner = c.type->name + "." + a.field->name;
        auto check = [&](const engine::FieldValue& v) {
          if (v.isNull || v.s.empty() || v.s.front() == '/') return;
          int target = Resolve(t, n.refRoot, v.s);
          if (target < 0)
            Problem(file, "reference '" + v.s + "' of " + owner + " names no object");
          else if (a.field->refType && !Carries(nodes[static_cast<size_t>(target)], *a.field->refType))
            Problem(file, "'" + v.s + "' has no " + a.field->refType->name + " for " + owner);
        };
        if (a.field->isList)
          for (const engine::FieldValue& v : a.value.list) check(v);
        else
          check(a.value);
      }
  // A screen: its root carries the class it is named after, which reads each of its references.
  const engine::Template::Node& root = nodes.front();
  for (const engine::Template::ComponentSpec& c : root.components) {
    if (!c.type || c.type->name != root.name) continue;
    // Its own fields: those of a base it shares with other types (a button's target graphic)
    // may stay unset.
    for (const engine::FieldInfo& f : c.type->fields) {
      if (!IsReference(f)) continue;
      auto set = std::find_if(c.assigns.begin(), c.assigns.end(), [&](const engine::Template::Assign& a) {
        return a.field == &f && (f.isList ? !a.value.list.empty() : !a.value.isNull && !a.value.s.empty());
      });
      if (set == c.assigns.end())
        Problem(file, "the screen's " + c.type->name + "." + f.name + " is not set; the screen reads it");
    }
  }
}
