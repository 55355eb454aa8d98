/*
 * Reads the settings afresh on each call from the text resource "Project"; when it is missing or
 * does not parse, the caller gets a default Project, and each kind of failure is logged once.
 */
#include "src/game/Project.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

Project Project::Instance() {
  auto text = engine::Resources::LoadText("Project");
  if (!text) {
    static bool warned = false;
    if (!warned) engine::Log::Error("the project settings resource \"Project\" is missing; using defaults");
    warned = true;
    return {};
  }
  if (auto p = engine::JsonMap::Read<Project>(text->text)) return *p;
  static bool warnedBad = false;
  if (!warnedBad) engine::Log::Error("the project settings resource \"Project\" is not valid; using defaults");
  warnedBad = true;
  return {};
}
