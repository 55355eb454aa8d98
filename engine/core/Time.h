/*
 * Holds the clock as static inline members, so all includers share one copy with no definition in
 * a source file.
 */
#pragma once

namespace engine {

// The engine clock, advanced once per frame by the world.
struct Time {
  static inline float deltaTime = 0;
  static inline float unscaledDeltaTime = 0;
  static inline float time = 0;
  static inline float unscaledTime = 0;
  static inline float realtimeSinceStartup = 0;
  static inline float timeScale = 1;
  static inline float fixedDeltaTime = 0.02f;
  static inline float fixedTime = 0;
  static inline int frameCount = 0;
  static inline double timeAsDouble = 0;
  static inline double unscaledTimeAsDouble = 0;
  static inline double realtimeAsDouble = 0;
  static inline bool inFixedTimeStep = false;

  // Restores the same values as the initialisers above, so keep the two in step.
  static void Reset();
};

}  // namespace engine
