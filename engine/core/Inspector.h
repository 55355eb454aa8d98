#pragma once
#include <string>

namespace engine {

// The scene inspector: the whole scene tree as JSON. Every object's path, active flags, tag,
// layer, world position, Euler angles and scale, its component types, and what each component
// adds through DumpFields (UI objects: anchored position, text, fill amount, sprite name).
class Inspector {
 public:
  static std::string SceneJson();
  static bool WriteScene(const std::string& file);
};

}  // namespace engine
