#pragma once
#include "engine/core/Tags.h"

// Tags the game gives its objects.
struct TagName {
  static constexpr const char* Untagged = engine::Tags::Untagged;
  static constexpr const char* Player = "Player";
  static constexpr const char* Monster = "Monster";
  static constexpr const char* Buwawa = "Buwawa";
  static constexpr const char* Car = "Car";
};

// Layers the game names (defined as numbers by PartBase).
struct LayerName {
  static constexpr const char* Default = "Default";
  static constexpr const char* Obstacle = "Obstacle";
  static constexpr const char* Plane = "Plane";
  static constexpr const char* Other = "Other";
};
