#pragma once
#include <vector>

#include "engine/physics/Collision.h"

namespace engine {

class GameObject;

// Queries and settings of the current world's physics.
class Physics {
 public:
  static constexpr int kAllLayers = ~0;
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);  // all but "Ignore Raycast"

  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                      int layerMask = kDefaultRaycastLayers, bool hitTriggers = true);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = 1e30f, int layerMask = kDefaultRaycastLayers,
                      bool hitTriggers = true);
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                                              bool hitTriggers = true);
  // Fills `out` (cleared first); no allocation once it has room.
  static void OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, int layerMask = kAllLayers,
                            bool hitTriggers = true);

  // Colliders on layers a and b neither touch nor trigger each other.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  static void SyncTransforms();

  // What is done with the object of a body that fell below the kill plane; the object is
  // deactivated afterwards if it is still active.
  using FellOut = void (*)(GameObject&);
  // A dynamic body whose bounds lie wholly below `y` after a fixed step is taken out of the
  // world: `fell` is called with its object (none: the object is deactivated).
  static void SetKillPlane(float y, FellOut fell = nullptr);
  static void ClearKillPlane();
};

}  // namespace engine
