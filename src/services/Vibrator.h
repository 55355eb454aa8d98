/*
 * Requests a vibration by length, either in milliseconds or as a preset whose enum value is that
 * length.
 */
#pragma once
#include "src/core/MonoSingleton.h"

enum class Vibration { SHORT = 100, MEDIUM = 250, LONG = 500, VERY_LONG = 1000 };

class Vibrator : public MonoSingleton<Vibrator> {
  ENGINE_COMPONENT(Vibrator)
 public:
  void Vibrate(long milliseconds);
  void Vibrate(Vibration vibration) { Vibrate(static_cast<long>(vibration)); }
};
