/*
 * Registers the clip-list component and its one field, "clips".
 */
#include "src/services/SoundRes.h"

ENGINE_REGISTER_COMPONENT(SoundRes, engine::Component) { fields.Add("clips", &SoundRes::clips); }
