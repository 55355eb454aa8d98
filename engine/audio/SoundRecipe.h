#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Renders a ".sfx.json" recipe to mono samples. On failure `error` names the file and the
// JSON path of the fault. The format:
//   {"sampleRate": 44100, "volume": 0.8 (peak of the result), "duration": s, "loop": bool,
//    "seed": n, "layers": [layer, ...]}      (or one layer's keys at the top level)
//   layer: {"wave": "sine|square|saw|triangle|noise", "volume", "start", "transpose",
//           "frequency": Hz or [Hz, ...] (a glide across the note), "frequencyEnd",
//           "duration" (held seconds of a single tone), "repeat", "every",
//           "melody": "C5 E5 . - G5 x" or a list of such strings ("." holds, "-" rests,
//           "x" is the layer's frequency), "step" (seconds per token), "gate", "glide" (semitones),
//           "envelope": {"attack", "decay", "sustain", "release"}, "duty",
//           "vibrato": {"rate", "depth" (semitones)}, "arpeggio": {"semitones": [...], "rate"},
//           "filter": {"type": "lowpass|highpass", "cutoff", "cutoffEnd", "resonance"}}
// Caps: a rate of at most 48000, at most 16 layers, a sound of at most 60 s, and notes that add
// up to at most 120 s of rendering.
bool SynthesizeRecipe(std::string_view json, std::string_view file, std::vector<float>& samples, int& sampleRate,
                      std::string* error);
// Reads and checks a recipe as SynthesizeRecipe does, without rendering it: its length in
// frames and its rate. A recipe that renders silence or non-finite samples passes here.
bool MeasureRecipe(std::string_view json, std::string_view file, size_t& frames, int& sampleRate, std::string* error);

}  // namespace engine
