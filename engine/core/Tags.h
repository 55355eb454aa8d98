#pragma once

namespace engine {

// The tags the engine itself gives a meaning to; game tags are the game's own constants.
struct Tags {
  static constexpr const char* Untagged = "Untagged";      // every object's tag until one is set
  static constexpr const char* MainCamera = "MainCamera";  // Camera::main looks for it
};

}  // namespace engine
