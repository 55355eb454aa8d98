#pragma once
#include "src/services/Vibrator.h"

// The one gate every vibration of the game passes: nothing happens while the saved
// vibration switch is off.
struct Extension {
  static void Shake(Vibrator* vibrator, Vibration vibration);
};
