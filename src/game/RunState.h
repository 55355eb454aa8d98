#pragma once
// The run as the characters, parts, screens and the bot see it: the runner, the girl, the
// carrier the runner rides, where the run starts and stops, and whether the girl is caught.
// The level manager owns this state; other classes read and change it through here instead of
// reaching into the manager's fields.
#include <memory>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Template;
}  // namespace engine
class Girl;
class Player;

class RunState {
 public:
  // A level manager exists. The calls below make one on first use, as its own Instance does.
  static bool active();
  static Player* player();  // the runner; none before the first level
  static Girl* girl();
  static engine::GameObject* carrier();    // the object the runner rides along the road
  static engine::GameObject* levelRoot();  // the parent of the level's parts
  static int levelID();

  // The stretch of the run along z: from the start to where the end stretch stops it.
  static float startZ();
  static float endZ();
  static void SetEndZ(float z);

  // The girl caught, and when (real time since start-up).
  static bool grabbed();
  static float grabTime();
  static void Grab();

  // The rag doll the runner carries off, loaded with the level.
  static std::shared_ptr<const engine::Template> ragDollTemplate();

  // The road's waypoint `index`; the zero vector past the end.
  static engine::Vector3 Waypoint(int index);
};
