/*
 * Mixes up to 64 clips into one stereo buffer, resampling each to the device's rate. Start claims
 * a slot, holds on to the clip and fills its Voice; Mix walks the voices and moves their cursors;
 * Stop detaches the samples and frees the slot. m_lock guards the voices alone, as Mix does not
 * touch the ownership tables. A voice that reaches its end goes inactive but keeps its slot until
 * Stop.
 */
#include "engine/audio/Mixer.h"

#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace engine {

Mixer& Mixer::Instance() {
  static Mixer m;
  return m;
}

// The generation rises on each Start, so a handle kept after its slot was reused no longer matches
// and is ignored.
bool Mixer::Valid(VoiceHandle h) const {
  return h.slot >= 0 && h.slot < kVoices && m_owned[h.slot] && m_generation[h.slot] == h.generation;
}

VoiceHandle Mixer::Start(const std::shared_ptr<const AudioClip>& clip, double atSeconds, float volume, bool mute,
                         bool loop) {
  if (!clip || clip->frames() == 0) return {};
  int slot = -1;
  for (int i = 0; i < kVoices && slot < 0; ++i)
    if (!m_owned[i]) slot = i;
  if (slot < 0) return {};
  m_owned[slot] = true;
  ++m_generation[slot];
  m_clips[slot] = clip;
  {
    std::lock_guard<std::mutex> g(m_lock);
    Voice& v = m_voices[slot];
    // Nothing is heard: an unrendered recipe stays so (a voice without data is silent).
    v.data = AudioClip::unheard() && !clip->rendered() ? nullptr : clip->samples().data();
    v.frames = clip->frames();
    v.channels = clip->channels();
    v.rate = clip->frequency();
    v.cursor = std::fmax(0.0, atSeconds * v.rate);
    v.volume = volume;
    v.mute = mute;
    v.loop = loop;
    v.paused = false;
    v.active = v.cursor < v.frames;
  }
  return {slot, m_generation[slot]};
}

void Mixer::Stop(VoiceHandle h) {
  if (!Valid(h)) return;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_voices[h.slot].active = false;
    m_voices[h.slot].data = nullptr;
  }
  // Outside the lock: the mixer no longer reads this clip.
  m_clips[h.slot].reset();
  m_owned[h.slot] = false;
}

void Mixer::Set(VoiceHandle h, float volume, bool mute, bool loop, bool paused) {
  if (!Valid(h)) return;
  std::lock_guard<std::mutex> g(m_lock);
  Voice& v = m_voices[h.slot];
  v.volume = volume;
  v.mute = mute;
  v.loop = loop;
  v.paused = paused;
}

// A voice that already ran out can be revived here, as its slot and samples remain until Stop.
void Mixer::Seek(VoiceHandle h, double seconds) {
  if (!Valid(h)) return;
  std::lock_guard<std::mutex> g(m_lock);
  Voice& v = m_voices[h.slot];
  v.cursor = std::fmax(0.0, seconds * v.rate);
  v.active = v.data && v.cursor < v.frames;
}

int Mixer::busyVoices() const {
  int n = 0;
  for (bool o : m_owned) n += o ? 1 : 0;
  return n;
}

void Mixer::Mix(float* out, int frames, int sampleRate) {
  if (!out || frames <= 0) return;
  // Cleared before the rate check, so a rate of zero or less yields silence instead of leftover
  // data.
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  if (sampleRate <= 0) return;
  std::lock_guard<std::mutex> g(m_lock);
  for (Voice& v : m_voices) {
    if (!v.active || v.paused || !v.data) continue;
    // A 22050 Hz clip on a 44100 Hz device advances 0.5 clip frames per output frame; the cursor's
    // fraction weights the blend of two neighbouring frames.
    const double step = static_cast<double>(v.rate) / sampleRate;
    // A muted voice still moves along so it stays in time with its source.
    const float gain = v.mute ? 0.0f : v.volume;
    const int ch = v.channels;
    for (int i = 0; i < frames; ++i) {
      const int i0 = static_cast<int>(v.cursor);
      int i1 = i0 + 1;
      // Past the last frame a loop blends towards frame 0, while a one-shot repeats its last
      // frame, so nothing is read beyond the data.
      if (i1 >= v.frames) i1 = v.loop ? 0 : i0;
      const float f = static_cast<float>(v.cursor - i0);
      const float* a = v.data + static_cast<size_t>(i0) * ch;
      const float* b = v.data + static_cast<size_t>(i1) * ch;
      const float l = a[0] + (b[0] - a[0]) * f;
      const float r = ch > 1 ? a[1] + (b[1] - a[1]) * f : l;
      out[2 * i] += l * gain;
      out[2 * i + 1] += r * gain;
      v.cursor += step;
      if (v.cursor >= v.frames) {
        if (!v.loop) {
          v.active = false;
          break;
        }
        v.cursor = std::fmod(v.cursor, static_cast<double>(v.frames));
      }
    }
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = out[i] > 1.0f ? 1.0f : (out[i] < -1.0f ? -1.0f : out[i]);
}

}  // namespace engine
