/*
 * Serves the project settings from a text resource, falling back to built-in defaults, with one
 * logged error for each kind of failure.
 */
#include "src/core/Project.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

const Project& Project::Instance() {
  static const Project defaults;
  // Parsed once per loaded text: the ad units read it on every show.
  static std::shared_ptr<const engine::TextAsset> parsedFrom;
  static Project parsed;
  static bool valid = false;
  auto text = engine::Resources::LoadText("Project");
  if (!text) {
    static bool warned = false;
    if (!warned) engine::Log::Error("the project settings resource \"Project\" is missing; using defaults");
    warned = true;
    return defaults;
  }
  // Compares pointers, not contents. Setting parsedFrom before the parse means a bad text is tried
  // once, not on every call.
  if (text != parsedFrom) {
    parsedFrom = text;
    auto p = engine::JsonMap::Read<Project>(text->text);
    valid = p.has_value();
    if (valid) parsed = std::move(*p);
  }
  if (valid) return parsed;
  static bool warnedBad = false;
  if (!warnedBad) engine::Log::Error("the project settings resource \"Project\" is not valid; using defaults");
  warnedBad = true;
  return defaults;
}
