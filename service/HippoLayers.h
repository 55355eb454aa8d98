#pragma once
// A hippo's picture as the game's collection card composes it: a layer code of 26 hexadecimal
// digits picks one value per layer (pair i, characters 2i and 2i+1, is layer i + 1), and each
// value is a picture of the game's own art, HIPPO/<layer>/<value>.png, stacked from layer 1 at
// the back. The art and the table of values beside it (HIPPO/Layers.json, both written by
// tools/content/hippo_sprites.py) are built into the program from resources/, so the service
// and the game draw from the same files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/EmbeddedFiles.h"

namespace nftservice {

// The files under resources/ by their path there ("HIPPO/1/3.png", "HIPPO/Layers.json").
const EmbeddedFile* FindHippoArt(std::string_view path);

struct HippoLayer {
  int layer, first, last;  // HIPPO/<layer>/ holds <first>.png to <last>.png
};
// Back to front, from HIPPO/Layers.json.
const std::vector<HippoLayer>& HippoLayers();

// The code's first 26 characters in lower case; none unless they are hexadecimal digits (the
// game reads those and ignores what follows).
std::optional<std::string> LayerCode(std::string_view code);
// The art a code stacks, back to front ("HIPPO/1/3.png"): a value with no picture adds none
// (the card leaves that layer clear). Empty for a code LayerCode refuses.
std::vector<std::string> HippoLayerFiles(std::string_view code);

// A code of values that all have pictures, at random (a new hippo's).
std::string RandomLayerCode();
// The code a hippo without one of its own is drawn with: chosen by its id, the same every time.
std::string LayerCodeOf(long long id);

}  // namespace nftservice
