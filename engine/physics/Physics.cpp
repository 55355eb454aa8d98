/*
 * Forwards each physics query or setting to the PhysicsSystem of the world that is current at the
 * time of the call; nothing is stored here, so gravity, ignored layers and the kill plane are held
 * per system, not globally.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

// Looked up on each call, not cached, so calls follow a change of current world.
static PhysicsSystem& Sys() { return World::Current().GetSystem<PhysicsSystem>(); }

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, int layerMask,
                      bool hitTriggers) {
  return Sys().Raycast(origin, direction, maxDistance, &hit, layerMask, hitTriggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers) {
  // The null hit pointer leaves the caller with just the yes-or-no result.
  return Sys().Raycast(origin, direction, maxDistance, nullptr, layerMask, hitTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask, bool hitTriggers) {
  // A fresh vector per call; frequent callers can reuse storage through the overload below.
  std::vector<Collider*> out;
  Sys().OverlapSphere(center, radius, out, layerMask, hitTriggers);
  return out;
}

void Physics::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, int layerMask, bool hitTriggers) {
  // `out` is passed on with whatever it still holds; nothing is cleared at this level.
  Sys().OverlapSphere(center, radius, out, layerMask, hitTriggers);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { Sys().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return Sys().GetIgnoreLayerCollision(a, b); }
Vector3 Physics::gravity() { return Sys().gravity(); }
void Physics::SetGravity(Vector3 g) { Sys().SetGravity(g); }
void Physics::SyncTransforms() { Sys().SyncTransforms(); }
void Physics::SetKillPlane(float y, FellOut fell) { Sys().SetKillPlane(y, fell); }
void Physics::ClearKillPlane() { Sys().ClearKillPlane(); }

}  // namespace engine
