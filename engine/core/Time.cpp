/*
 * Puts the shared clock back to its starting values: zeroed times, unit scale, 0.02 fixed step.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::Reset() {
  deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = fixedTime = 0;
  timeScale = 1;
  fixedDeltaTime = 0.02f;
  frameCount = 0;
  timeAsDouble = unscaledTimeAsDouble = realtimeAsDouble = 0;
  inFixedTimeStep = false;
}

}  // namespace engine
