#include "src/services/Vibrator.h"

#include "engine/platform/Device.h"

ENGINE_REGISTER_COMPONENT(Vibrator, engine::Component) {}

// The desktop has no vibrator: the device layer records the request.
void Vibrator::Vibrate(long milliseconds) { engine::Device::Vibrate(static_cast<int>(milliseconds)); }
