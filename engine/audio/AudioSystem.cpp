/*
 * Keeps the clocks of the active sources and closes those whose clip has run out. A source joins
 * through Add and leaves through Remove, with its list index kept in m_systemIndex so that removal
 * needs no search. Clocks move in EarlyUpdate and settings go out in Render.
 */
#include "engine/audio/AudioSystem.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Time.h"

namespace engine {

void AudioSystem::Add(AudioSource& s) {
  if (s.m_systemIndex >= 0) return;
  s.m_systemIndex = static_cast<int>(m_active.size());
  m_active.push_back(&s);
}

void AudioSystem::Remove(AudioSource& s) {
  int i = s.m_systemIndex;
  if (i < 0 || i >= static_cast<int>(m_active.size()) || m_active[static_cast<size_t>(i)] != &s) return;
  // When s is itself the last entry this only rewrites its own slot, so its index must be reset to
  // -1 afterwards.
  AudioSource* last = m_active.back();
  m_active[static_cast<size_t>(i)] = last;
  last->m_systemIndex = i;
  m_active.pop_back();
  s.m_systemIndex = -1;
}

void AudioSystem::EarlyUpdate() {
  const double dt = Time::unscaledDeltaTime;
  // Backwards, since a finished source swaps the last one into its place.
  for (size_t i = m_active.size(); i-- > 0;) {
    AudioSource& s = *m_active[i];
    if (s.m_paused) continue;
    s.m_time += dt;
    const double length = s.m_clip->length();
    if (s.m_time < length) continue;
    // Keeps the overshoot: 2.03 s into a 2 s clip becomes 0.03.
    if (s.loop)
      s.m_time = std::fmod(s.m_time, length);
    else
      s.Finish();
  }
}

void AudioSystem::Render() {
  for (AudioSource* s : m_active) s->Publish();
}

void AudioSystem::MixInto(float* interleavedStereo, int frames, int sampleRate) {
  Mixer::Instance().Mix(interleavedStereo, frames, sampleRate);
}

}  // namespace engine
