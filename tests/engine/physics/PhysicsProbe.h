/*
 * Turns physics callbacks into text that tests can compare as a whole sequence. Events are
 * appended as they arrive and never cleared here, so they cover the probe's whole life.
 */
#pragma once
// Records the physics callbacks an object receives, as "enter other", "exit other",
// "collide other", "hit other".
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace physics_test {

class PhysicsProbe : public engine::Component {
  ENGINE_COMPONENT(PhysicsProbe)
 public:
  std::vector<std::string> events;
  // Holds the latest collision only, and stays default-built until one arrives; lastHit works
  // alike for controller hits.
  engine::Collision lastCollision;
  engine::ControllerColliderHit lastHit;

  void OnTriggerEnter(engine::Collider& other) override { events.push_back("enter " + other.gameObject().name()); }
  void OnTriggerExit(engine::Collider& other) override { events.push_back("exit " + other.gameObject().name()); }
  void OnCollisionEnter(const engine::Collision& c) override {
    lastCollision = c;
    events.push_back("collide " + c.collider->gameObject().name());
  }
  void OnControllerColliderHit(const engine::ControllerColliderHit& h) override {
    lastHit = h;
    events.push_back("hit " + h.collider->gameObject().name());
  }
};

}  // namespace physics_test
