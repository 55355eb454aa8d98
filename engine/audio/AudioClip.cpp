/*
 * Makes audio clips from WAV bytes or JSON sound recipes, measures their level and writes them
 * back out as WAV. The loaders end in Create, which keeps samples as interleaved floats and sets
 * the frame count. While the global unheard flag is on, a recipe is only measured, and its samples
 * are synthesised the first time samples() is called. Code that needs the audio must therefore go
 * through samples() and not read m_samples.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/audio/SoundRecipe.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Builds the value byte by byte, least significant first, so it works at odd addresses and on any
// host byte order. The top byte is cast first because shifting it as a signed int could run into
// the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool EndsWith(const std::string& s, std::string_view end) {
  // The size test comes first, since the subtraction would wrap around for a shorter string.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The extension stays: "sfx/hit.wav" becomes "hit.wav".
std::string NameOf(std::string_view resourcePath) {
  size_t slash = resourcePath.rfind('/');
  return std::string(slash == std::string_view::npos ? resourcePath : resourcePath.substr(slash + 1));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels, int frequency) {
  auto c = std::make_shared<AudioClip>();
  c->m_name = std::move(name);
  // At least 1, because the frame count below divides by it.
  c->m_channels = channels < 1 ? 1 : channels;
  c->m_frequency = frequency < 1 ? 1 : frequency;
  c->m_frames = static_cast<int>(samples.size() / static_cast<size_t>(c->m_channels));
  // Drops an incomplete last frame: 5 stereo samples make 2 frames, so 4 samples remain.
  samples.resize(static_cast<size_t>(c->m_frames) * static_cast<size_t>(c->m_channels));
  c->m_samples = std::move(samples);
  return c;
}

// Walks the chunks first and decodes afterwards, so the format and data chunks may come in either
// order. Unknown chunks are skipped.
std::shared_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string name, std::string_view file,
                                              std::string* error) {
  auto fail = [&](const std::string& what) -> std::shared_ptr<AudioClip> {
    if (error) *error = std::string(file) + ": " + what;
    return nullptr;
  };
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  const unsigned char* pcm = nullptr;
  size_t pcmBytes = 0;
  size_t pos = 12;
  // A chunk header takes 8 bytes, so a shorter tail is ignored.
  while (pos + 8 <= size) {
    const unsigned char* chunk = data + pos;
    uint32_t len = U32(chunk + 4);
    size_t body = pos + 8;
    // Written as a subtraction, which cannot wrap because the loop condition ensures body <= size.
    if (len > size - body)
      return fail(std::string("chunk '") + std::string(reinterpret_cast<const char*>(chunk), 4) +
                  "' runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below reach up to byte 15.
      if (len < 16) return fail("format chunk too short");
      const unsigned char* f = data + body;
      uint16_t format = U16(f);
      channels = U16(f + 2);
      rate = static_cast<int>(U32(f + 4));
      uint16_t blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == 0xFFFE && len >= 40) format = U16(f + 24);  // extensible: the sub-format's first word
      if (format != 1) return fail("only PCM is supported (format " + std::to_string(format) + ")");
      if (bits != 8 && bits != 16)
        return fail("only 8- and 16-bit samples are supported (" + std::to_string(bits) + "-bit)");
      if (channels != 1 && channels != 2)
        return fail("only mono and stereo are supported (" + std::to_string(channels) + " channels)");
      // A rate too large for int turns negative in the cast, so the lower bound catches it.
      if (rate < 1000 || rate > 384000) return fail("sample rate out of range (" + std::to_string(rate) + ")");
      // For 16-bit stereo this must be 2 * 16 / 8 = 4.
      if (blockAlign != channels * bits / 8) return fail("block size does not match the sample format");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Points into the caller's bytes without copying. If there are several data chunks, the last
      // one is used.
      pcm = data + body;
      pcmBytes = len;
    }
    // Chunks are padded to an even length, so a chunk of 5 bytes moves the position by 6.
    pos = body + len + (len & 1u);
  }
  if (!haveFormat) return fail("no format chunk");
  if (!pcm) return fail("no data chunk");
  const size_t frameBytes = static_cast<size_t>(channels * bits / 8);
  // Whole frames only; leftover bytes at the end are dropped.
  const size_t frames = pcmBytes / frameBytes;
  if (frames == 0) return fail("no samples");
  std::vector<float> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples.size(); ++i) {
    // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.992.
    // 16-bit samples are signed, so -32768 becomes -1.
    if (bits == 8)
      samples[i] = (static_cast<float>(pcm[i]) - 128.0f) / 128.0f;
    else
      samples[i] = static_cast<float>(static_cast<int16_t>(U16(pcm + 2 * i))) / 32768.0f;
  }
  return Create(std::move(name), std::move(samples), channels, rate);
}

namespace {
// Read when a recipe is loaded, so changing it does not affect clips that already exist.
bool g_unheard = false;
}  // namespace

void AudioClip::SetUnheard(bool on) { g_unheard = on; }
bool AudioClip::unheard() { return g_unheard; }

// A non-empty m_recipe marks a clip whose synthesis was put off. The first call does that work and
// changes the clip although the method is const, so it must not run on two threads at once.
const std::vector<float>& AudioClip::samples() const {
  if (m_recipe.empty()) return m_samples;
  int rate = 0;
  std::string error;
  if (!SynthesizeRecipe(m_recipe, m_recipeFile, m_samples, rate, &error)) Log::Error(error);
  // Keeps the buffer in step with the frame count measured at load, which callers may already have
  // used.
  m_samples.resize(static_cast<size_t>(m_frames) * static_cast<size_t>(m_channels));  // silence if it failed
  // Clearing the recipe marks the work as done, after a failure too, so the error is logged once
  // and not on each call.
  m_recipe.clear();
  m_recipeFile.clear();
  return m_samples;
}

std::shared_ptr<AudioClip> AudioClip::FromRecipe(std::string_view json, std::string name, std::string_view file,
                                                 std::string* error) {
  int rate = 0;
  if (g_unheard) {
    size_t frames = 0;
    // A recipe that cannot be measured is still reported at load time.
    if (!MeasureRecipe(json, file, frames, rate, error)) return nullptr;
    auto c = Create(std::move(name), {}, 1, rate);
    // Create worked out 0 frames from the empty samples, so the measured count has to be set after
    // it.
    c->m_frames = static_cast<int>(frames);
    c->m_recipe = std::string(json);
    c->m_recipeFile = std::string(file);
    return c;
  }
  std::vector<float> samples;
  if (!SynthesizeRecipe(json, file, samples, rate, error)) return nullptr;
  return Create(std::move(name), std::move(samples), 1, rate);
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, std::string_view resourcePath) {
  std::string bytes, error;
  if (!Resources::ReadFile(file, bytes, &error)) {
    Log::Error(error);
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip;
  // The match is case-sensitive, and a file with any other ending is read as WAV.
  if (EndsWith(file.string(), ".sfx.json"))
    clip = FromRecipe(bytes, NameOf(resourcePath), file.string(), &error);
  else
    clip = FromWav(bytes, NameOf(resourcePath), file.string(), &error);
  if (!clip) Log::Error(error);
  return clip;
}

// Goes through samples(), so it triggers synthesis that was put off. An empty clip gives 0.
float AudioClip::Peak() const {
  float p = 0;
  for (float s : samples()) p = std::fmax(p, std::fabs(s));
  return p;
}

// Samples of all channels count together: 1, -1, 0, 0 gives sqrt(2 / 4), about 0.707. The sum is a
// double so that small squares are not lost in a long clip.
float AudioClip::Rms() const {
  const std::vector<float>& all = samples();
  if (all.empty()) return 0;
  double sum = 0;
  for (float s : all) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(all.size())));
}

// Writes 16-bit PCM whatever the source was, low byte first on any host.
bool AudioClip::WriteWav(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const std::vector<float>& all = samples();
  const uint32_t dataBytes = static_cast<uint32_t>(all.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes, so 36 plus the data.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(m_channels));
  u32(static_cast<uint32_t>(m_frequency));
  u32(static_cast<uint32_t>(m_frequency * m_channels * 2));
  u16(static_cast<uint16_t>(m_channels * 2));
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (float s : all) {
    // Without the clamp, a sample beyond 1 would not fit in 16 bits and could wrap to the opposite
    // sign.
    float c = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    // Scales by 32767 so that 1.0 fits. FromWav divides by 32768, so 1.0 reads back as about
    // 0.99997.
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
  }
  return static_cast<bool>(out);
}

}  // namespace engine
