/*
 * Passes a vibration on while OpenShake is set; a null vibrator is ignored.
 */
#include "src/characters/Extension.h"

#include "src/core/User.h"

void Extension::Shake(Vibrator* vibrator, Vibration vibration) {
  if (!vibrator || !User::Instance()->Data().OpenShake) return;
  vibrator->Vibrate(vibration);
}
