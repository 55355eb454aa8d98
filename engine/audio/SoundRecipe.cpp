/*
 * Turns a JSON description of layered tones into float samples, one per frame, or only measures
 * how long they would be. Synthesize parses each layer into a list of timed notes, applies the
 * limits on length and rendering cost, then lets Render add each note into one shared double
 * buffer that is scaled to the wanted peak at the end. Both public functions run the same parsing
 * and checks up to the point where rendering starts, so their lengths agree. Errors leave through
 * Fail, and the code after such a call relies on it not returning.
 */
#include "engine/audio/SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"

namespace engine {

using json = nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 60;
constexpr size_t kMaxEvents = 20000;
// What one recipe may cost to render at start-up: a 117-byte recipe of overlapping repeats
// could otherwise ask for minutes of CPU.
constexpr int kMaxRate = 48000;
constexpr size_t kMaxLayers = 16;
constexpr double kMaxRenderedSeconds = 120;  // summed over every note of every layer

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Seconds, except sustain, which is a level from 0 to 1. A recipe that gives only some of them
// keeps these values for the rest.
struct Envelope {
  double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.08;
};

struct Note {
  double start = 0;           // seconds from the layer's start
  double hold = 0;            // seconds before the release
  std::vector<double> glide;  // frequency points across the hold
};

struct Layer {
  Wave wave = Wave::Sine;
  double volume = 1;
  double start = 0;
  double duty = 0.5;
  Envelope env;
  double vibratoRate = 0, vibratoDepth = 0;
  std::vector<double> arpeggio;  // frequency ratios
  double arpeggioRate = 0;
  bool filter = false, highpass = false;
  double cutoff = 1000, cutoffEnd = 1000, resonance = 0;
  std::vector<Note> notes;
};


class RecipeReader : public JsonReader {
 public:
  using JsonReader::JsonReader;

  // The optional number `key` of `j`, `def` when absent.
  double Num(const json& j, const char* key, const std::string& ptr, double def, double lo, double hi) const {
    // The default is returned without the range check, so it may lie outside lo to hi.
    const json* v = Find(j, key);
    return v ? Number(*v, Member(ptr, key), lo, hi) : def;
  }

  // Builds one layer with its notes and raises `end`, which is shared by all layers, to the latest
  // moment at which a note's release is over.
  Layer ReadLayer(const json& j, const std::string& ptr, double& end) const {
    Keys(j, ptr,
         {"wave", "volume", "start", "transpose", "frequency", "frequencyEnd", "duration", "repeat", "every", "melody",
          "step", "gate", "glide", "envelope", "duty", "vibrato", "arpeggio", "filter"});
    Layer l;
    const json* w = Find(j, "wave");
    if (!w) Fail(ptr + "/wave", "missing wave (sine, square, saw, triangle or noise)");
    const std::string wave = String(*w, ptr + "/wave");
    if (wave == "sine")
      l.wave = Wave::Sine;
    else if (wave == "square")
      l.wave = Wave::Square;
    else if (wave == "saw")
      l.wave = Wave::Saw;
    else if (wave == "triangle")
      l.wave = Wave::Triangle;
    else if (wave == "noise")
      l.wave = Wave::Noise;
    else
      Fail(ptr + "/wave", "unknown wave '" + wave + "' (sine, square, saw, triangle or noise)");
    l.volume = Num(j, "volume", ptr, 1, 0, 4);
    l.start = Num(j, "start", ptr, 0, 0, kMaxSeconds);
    l.duty = Num(j, "duty", ptr, 0.5, 0.01, 0.99);
    const double transpose = Num(j, "transpose", ptr, 0, -48, 48);

    if (auto e = j.find("envelope"); e != j.end()) {
      const std::string ep = ptr + "/envelope";
      Keys(*e, ep, {"attack", "decay", "sustain", "release"});
      l.env.attack = Num(*e, "attack", ep, l.env.attack, 0, 10);
      l.env.decay = Num(*e, "decay", ep, l.env.decay, 0, 10);
      l.env.sustain = Num(*e, "sustain", ep, l.env.sustain, 0, 1);
      l.env.release = Num(*e, "release", ep, l.env.release, 0, 10);
    }
    if (auto v = j.find("vibrato"); v != j.end()) {
      const std::string vp = ptr + "/vibrato";
      Keys(*v, vp, {"rate", "depth"});
      l.vibratoRate = Num(*v, "rate", vp, 6, 0, 100);
      l.vibratoDepth = Num(*v, "depth", vp, 0.3, 0, 24);
    }
    if (auto a = j.find("arpeggio"); a != j.end()) {
      const std::string ap = ptr + "/arpeggio";
      Keys(*a, ap, {"semitones", "rate"});
      auto s = a->find("semitones");
      if (s == a->end() || !s->is_array() || s->empty()) Fail(ap + "/semitones", "expected a list of semitone offsets");
      for (size_t i = 0; i < s->size(); ++i)
        l.arpeggio.push_back(std::pow(2.0, Number((*s)[i], Index(ap + "/semitones", i), -48, 48) / 12.0));
      l.arpeggioRate = Num(*a, "rate", ap, 20, 0.1, 200);
    }
    if (auto f = j.find("filter"); f != j.end()) {
      const std::string fp = ptr + "/filter";
      Keys(*f, fp, {"type", "cutoff", "cutoffEnd", "resonance"});
      l.filter = true;
      auto t = f->find("type");
      std::string type = t == f->end() ? "lowpass" : (t->is_string() ? t->get<std::string>() : "");
      if (type == "highpass")
        l.highpass = true;
      else if (type != "lowpass")
        Fail(fp + "/type", "expected lowpass or highpass");
      l.cutoff = Num(*f, "cutoff", fp, 1000, 20, 20000);
      l.cutoffEnd = Num(*f, "cutoffEnd", fp, l.cutoff, 20, 20000);
      // The 0.95 ceiling leaves a damping of 2 - 2 * 0.95 = 0.1 in Render; at 1 there would be
      // none.
      l.resonance = Num(*f, "resonance", fp, 0, 0, 0.95);
    }

    // The frequency points of a tone (or the pitch of "x" in a melody).
    std::vector<double> freq;
    if (auto f = j.find("frequency"); f != j.end()) {
      if (f->is_array()) {
        if (f->empty()) Fail(ptr + "/frequency", "expected at least one frequency");
        for (size_t i = 0; i < f->size(); ++i) freq.push_back(Number((*f)[i], Index(ptr + "/frequency", i), 1, 20000));
      } else {
        freq.push_back(Number(*f, ptr + "/frequency", 1, 20000));
      }
    }
    if (j.contains("frequencyEnd")) {
      if (freq.size() != 1) Fail(ptr + "/frequencyEnd", "needs a single start frequency");
      freq.push_back(Num(j, "frequencyEnd", ptr, 0, 1, 20000));
    }
    const double shift = std::pow(2.0, transpose / 12.0);
    // Applied once here to the layer's own points; named notes get the same shift further down, so
    // an 'x' must not be shifted again.
    for (double& f : freq) f *= shift;

    const int repeat = static_cast<int>(Num(j, "repeat", ptr, 1, 1, 1000));
    const bool melody = j.contains("melody");
    if (melody) {
      if (j.contains("duration")) Fail(ptr + "/duration", "a melody takes its length from its notes and step");
      const double step = Num(j, "step", ptr, 0.25, 0.005, 10);
      const double gate = Num(j, "gate", ptr, 0.85, 0.05, 1);
      const double glide = Num(j, "glide", ptr, 0, -48, 48);
      std::vector<std::string> tokens;
      const json& m = j["melody"];
      if (m.is_string())
        Split(m.get<std::string>(), tokens);
      else if (m.is_array()) {
        for (size_t i = 0; i < m.size(); ++i) {
          if (!m[i].is_string()) Fail(Index(ptr + "/melody", i), "expected a string of notes");
          Split(m[i].get<std::string>(), tokens);
        }
      } else {
        Fail(ptr + "/melody", "expected a string of notes or a list of them");
      }
      if (tokens.empty()) Fail(ptr + "/melody", "no notes");
      // Rests count too: four tokens of 0.25 s make each repeat start 1 s after the previous one.
      const double period = step * static_cast<double>(tokens.size());
      for (int r = 0; r < repeat; ++r) {
        for (size_t i = 0; i < tokens.size(); ++i) {
          const std::string& t = tokens[i];
          // A '.' after a note was already counted into that note's hold; one that follows no note
          // is silent, like '-'.
          if (t == "." || t == "-") continue;
          double f0 = 0;
          if (t == "x") {
            if (freq.empty() && l.wave != Wave::Noise)
              Fail(ptr + "/melody", "'x' plays the layer's frequency, which is not given");
            // Noise ignores pitch, but Interpolate needs at least one point, so 440 fills in.
            f0 = freq.empty() ? 440 : freq.front();
          } else {
            f0 = NoteFrequency(t);
            if (f0 <= 0) Fail(ptr + "/melody", "'" + t + "' is not a note (like C5, F#4, Bb3), '.', '-' or 'x'");
            f0 *= shift;
          }
          // Looks ahead only to the end of the list, so a hold never carries into the next repeat.
          // "C5 . ." at step 0.25 and gate 0.85 holds for 3 * 0.25 * 0.85 = 0.6375 s.
          size_t held = 1;
          while (i + held < tokens.size() && tokens[i + held] == ".") ++held;
          Note n;
          n.start = r * period + static_cast<double>(i) * step;
          n.hold = static_cast<double>(held) * step * gate;
          // An 'x' with several frequency points follows those and leaves `glide` unused; other
          // notes slide by `glide` semitones over their hold, and 0 makes both points equal.
          if (t == "x" && freq.size() > 1)
            n.glide = freq;
          else
            n.glide = {f0, f0 * std::pow(2.0, glide / 12.0)};
          l.notes.push_back(std::move(n));
          if (l.notes.size() > kMaxEvents) Fail(ptr + "/melody", "too many notes");
        }
      }
    } else {
      auto d = j.find("duration");
      if (d == j.end()) Fail(ptr + "/duration", "a tone needs a duration (or the layer a melody)");
      const double hold = Number(*d, ptr + "/duration", 0.001, kMaxSeconds);
      if (freq.empty()) {
        if (l.wave != Wave::Noise) Fail(ptr + "/frequency", "missing frequency");
        freq.push_back(440);
      }
      // By default a repeat starts when the previous release has ended; a smaller value overlaps
      // them, and the overlaps add up in the mix.
      const double every = Num(j, "every", ptr, hold + l.env.release, 0.001, kMaxSeconds);
      for (int r = 0; r < repeat; ++r) {
        Note n;
        n.start = r * every;
        n.hold = hold;
        n.glide = freq;
        l.notes.push_back(std::move(n));
      }
    }
    for (const Note& n : l.notes) end = std::max(end, l.start + n.start + n.hold + l.env.release);
    if (end > kMaxSeconds)
      Fail(ptr, "the sound would last over " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
    return l;
  }

  static void Split(const std::string& s, std::vector<std::string>& out) {
    size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '|' || s[i] == '\n')) ++i;
      size_t b = i;
      while (i < s.size() && !(s[i] == ' ' || s[i] == '\t' || s[i] == '|' || s[i] == '\n')) ++i;
      if (i > b) out.push_back(s.substr(b, i - b));
    }
  }

  // "A4" -> 440; 0 when it is not a note.
  static double NoteFrequency(const std::string& t) {
    // Semitones above C, since octave numbers change at C and not at A.
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return 0;
    int semi = base[t[0] - 'A'];
    size_t i = 1;
    if (t[i] == '#') {
      ++semi;
      ++i;
    } else if (t[i] == 'b') {
      --semi;
      ++i;
    }
    if (i + 1 != t.size() || t[i] < '0' || t[i] > '8') return 0;
    // Bb3 gives 12 * 4 + 10 = 58, eleven semitones under 69, so about 233.1 Hz; Cb4 drops to 59,
    // the same as B3.
    int midi = 12 * (t[i] - '0' + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  }
};

// Correction that rounds off a jump at phase 0 to reduce aliasing. It rises from 0 to 1 in the
// last step `dt` before the jump and from -1 to 0 in the first step after it, and is 0 elsewhere.
// At t = 0 it is -1, which puts a saw at -1 + 1 = 0, midway through its jump.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// The release falls from whatever level the hold had reached, so a short note does not jump. With
// the default envelope and a hold of 0.03 s that level is 1 - 0.3 * (0.025 / 0.05) = 0.85, and
// halfway through the release it is 0.425.
double EnvelopeAt(const Envelope& e, double t, double hold) {
  auto held = [&](double x) {
    if (x < e.attack) return x / e.attack;
    x -= e.attack;
    if (x < e.decay) return 1 - (1 - e.sustain) * (x / e.decay);
    return e.sustain;
  };
  if (t < hold) return held(t);
  if (e.release <= 0) return 0;
  double r = (t - hold) / e.release;
  return r >= 1 ? 0 : held(hold) * (1 - r);
}

double Interpolate(const std::vector<double>& pts, double u) {
  if (pts.size() == 1) return pts[0];
  u = std::clamp(u, 0.0, 1.0) * static_cast<double>(pts.size() - 1);
  // Capped so that u at its maximum still has a point after it: three points give i = 1 and f = 1,
  // which is the last point.
  size_t i = std::min(static_cast<size_t>(u), pts.size() - 2);
  double f = u - static_cast<double>(i);
  if (pts[i] == pts[i + 1]) return pts[i];
  return pts[i] * std::pow(pts[i + 1] / pts[i], f);  // even in pitch, not in Hz
}

// Adds one note to `out`, sample by sample, with oscillator and filter state starting from zero.
// `noise` is carried on from note to note, so their order affects the result and a fixed seed
// repeats it.
void Render(const Layer& l, const Note& n, int rate, uint32_t& noise, std::vector<double>& out, size_t total, bool wrap) {
  const double len = n.hold + l.env.release;
  const size_t count = static_cast<size_t>(std::ceil(len * rate));
  const size_t first = static_cast<size_t>(std::llround((l.start + n.start) * rate));
  double phase = 0, ic1 = 0, ic2 = 0;
  for (size_t k = 0; k < count; ++k) {
    size_t idx = first + k;
    if (idx >= total) {
      // A looping recipe folds the tail onto its start, so a release keeps sounding across the
      // seam; otherwise it is cut.
      if (!wrap) break;
      idx %= total;
    }
    const double t = static_cast<double>(k) / rate;
    // During the release t exceeds the hold and Interpolate clamps, so the last pitch stays.
    double f = Interpolate(n.glide, n.hold > 0 ? t / n.hold : 1);
    if (l.vibratoDepth > 0) f *= std::pow(2.0, l.vibratoDepth * std::sin(2 * kPi * l.vibratoRate * t) / 12.0);
    if (!l.arpeggio.empty()) {
      // Time counts from the note's start, so each note begins on the first offset. At rate 20
      // with three offsets the cycle takes 0.15 s.
      size_t a = static_cast<size_t>(t * l.arpeggioRate) % l.arpeggio.size();
      f *= l.arpeggio[a];
    }
    // Limits the pitch to half the sample rate. It also lets a single subtraction below bring the
    // phase back under 1.
    const double dt = std::min(f / rate, 0.5);
    double s = 0;
    switch (l.wave) {
      case Wave::Sine: s = std::sin(2 * kPi * phase); break;
      case Wave::Triangle: s = 4 * std::fabs(phase - 0.5) - 1; break;
      case Wave::Saw: s = 2 * phase - 1 - PolyBlep(phase, dt); break;
      case Wave::Square: {
        s = phase < l.duty ? 1 : -1;
        s += PolyBlep(phase, dt);
        s -= PolyBlep(std::fmod(phase + 1 - l.duty, 1.0), dt);
        break;
      }
      case Wave::Noise:
        // Xorshift stays at 0 once it is 0, which is why the seed's range starts at 1.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        s = static_cast<double>(noise) / 2147483648.0 - 1;
        break;
    }
    phase += dt;
    if (phase >= 1) phase -= 1;
    if (l.filter) {
      // Trapezoidal state-variable filter: stable at any cutoff and resonance.
      double u = len > 0 ? t / len : 0;
      // The cutoff sweeps over hold and release together, unlike the pitch. The cap at 0.45 of the
      // rate (3600 Hz at 8000) keeps tan away from its pole at half the rate.
      double fc = std::min(l.cutoff * std::pow(l.cutoffEnd / l.cutoff, u), rate * 0.45);
      double g = std::tan(kPi * fc / rate);
      double k = 2 - 2 * l.resonance;
      double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
      double v3 = s - ic2;
      double v1 = a1 * ic1 + a2 * v3;
      double v2 = ic2 + a2 * ic1 + a3 * v3;
      ic1 = 2 * v1 - ic1;
      ic2 = 2 * v2 - ic2;
      s = l.highpass ? s - k * v1 - v2 : v2;
    }
    out[idx] += s * l.volume * EnvelopeAt(l.env, t, n.hold);
  }
}

}  // namespace

namespace {

// Reads and checks a recipe; renders it unless `samples` is null. `frames` is the length.
bool Synthesize(std::string_view text, std::string_view file, std::vector<float>* samples, size_t& frames,
                int& sampleRate, std::string* error) {
  RecipeReader r{std::string(file)};
  return r.Read(text, error, [&](const json& j) {
    r.Object(j, "");
    const bool single = !j.contains("layers");
    std::vector<Layer> layers;
    double end = 0;
    if (single) {
      // The top level of a one-layer recipe is also its layer.
      json layer = json::object();
      // ReadLayer's key list has no sampleRate, loop or seed, and the top-level volume is the
      // final peak, not a layer's level.
      for (auto& [k, v] : j.items())
        if (k != "sampleRate" && k != "loop" && k != "seed" && k != "volume") layer[k] = v;
      layers.push_back(r.ReadLayer(layer, "", end));
    } else {
      r.Keys(j, "", {"sampleRate", "volume", "duration", "loop", "seed", "layers"});
      const json& ls = j["layers"];
      if (!ls.is_array() || ls.empty()) r.Fail("/layers", "expected a list of at least one layer");
      if (ls.size() > kMaxLayers)
        r.Fail("/layers",
               std::to_string(ls.size()) + " layers, over the " + std::to_string(kMaxLayers) + " a recipe may have");
      for (size_t i = 0; i < ls.size(); ++i) layers.push_back(r.ReadLayer(ls[i], RecipeReader::Index("/layers", i), end));
    }
    const int rate = static_cast<int>(r.Num(j, "sampleRate", "", 44100, 8000, kMaxRate));
    // Overlaps cost time without adding much length: 1000 repeats of 0.18 s, one every 0.001 s,
    // last about 1.2 s but add up to 180 s and are refused.
    double rendered = 0;
    for (const Layer& l : layers)
      for (const Note& n : l.notes) rendered += n.hold + l.env.release;
    if (rendered > kMaxRenderedSeconds)
      r.Fail("", "its notes add up to " + std::to_string(static_cast<long long>(rendered)) +
                     " s of rendering, over the " + std::to_string(static_cast<int>(kMaxRenderedSeconds)) +
                     " s a recipe may take");
    const double peak = r.Num(j, "volume", "", 0.8, 0.01, 1);
    bool loop = false;
    if (const json* l = RecipeReader::Find(j, "loop")) loop = r.Bool(*l, "/loop");
    double duration = end;
    // In the one-layer form `duration` is the tone's hold, already used by ReadLayer, so only the
    // layered form may override the length.
    if (!single && j.contains("duration")) duration = r.Num(j, "duration", "", 0, 0.01, kMaxSeconds);
    uint32_t seed = static_cast<uint32_t>(r.Num(j, "seed", "", 22222, 1, 4294967295.0));

    const size_t total = static_cast<size_t>(std::ceil(duration * rate));
    if (total == 0) r.Fail("", "the sound has no length");
    frames = total;
    sampleRate = rate;
    // Measuring ends here with length and rate set; the checks below need samples.
    if (!samples) return;
    std::vector<double> mix(total, 0.0);
    for (const Layer& l : layers)
      for (const Note& n : l.notes) Render(l, n, rate, seed, mix, total, loop);
    double maxAbs = 0;
    for (double s : mix) maxAbs = std::max(maxAbs, std::fabs(s));
    if (!std::isfinite(maxAbs)) r.Fail("", "the recipe does not render to finite samples");
    if (maxAbs < 1e-6) r.Fail("", "the recipe renders silence");
    samples->resize(total);
    // Layer volumes only set the balance between layers: a mix peaking at 2 with a volume of 0.8
    // is scaled by 0.4.
    const double gain = peak / maxAbs;
    for (size_t i = 0; i < total; ++i) (*samples)[i] = static_cast<float>(mix[i] * gain);
  });
}

}  // namespace

// `samples` is resized only after the last check, so a failed recipe leaves it as it was.
bool SynthesizeRecipe(std::string_view text, std::string_view file, std::vector<float>& samples, int& sampleRate,
                      std::string* error) {
  size_t frames = 0;
  return Synthesize(text, file, &samples, frames, sampleRate, error);
}

bool MeasureRecipe(std::string_view text, std::string_view file, size_t& frames, int& sampleRate, std::string* error) {
  return Synthesize(text, file, nullptr, frames, sampleRate, error);
}

}  // namespace engine
