#pragma once
#include <memory>

#include "engine/platform/gl/TextRasteriser.h"

namespace engine {

// Text through stb_truetype (SDL_ttf has no browser build) with the desktop's fonts, packed into
// the build. Lines break at line feeds and, given a wrap width, between words.
std::unique_ptr<TextRasteriser> MakeStbRasteriser();

}  // namespace engine
