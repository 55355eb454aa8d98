#pragma once
#include <memory>

#include "engine/platform/gl/TextRasteriser.h"

namespace engine {

// Text through SDL_ttf with the system's DejaVu fonts, and a CJK font where the machine has one
// for glyphs they lack. Draws only after TTF_Init.
std::unique_ptr<TextRasteriser> MakeTtfRasteriser();

}  // namespace engine
