#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/System.h"

namespace engine {

class AudioSource;

// Advances the play position of every playing source by the frame's real time (at the start
// of the frame) and sends field changes to the mixer at its end. Without a sound device
// nothing mixes and positions still advance.
class AudioSystem : public System {
 public:
  void EarlyUpdate() override;
  void Render() override;
  SystemOrder order() const override { return SystemOrder::Audio; }

  // The sound device's callback (any thread): overwrites `frames` stereo frames.
  static void MixInto(float* interleavedStereo, int frames, int sampleRate);

  size_t activeSources() const { return m_active.size(); }

 private:
  friend class AudioSource;
  void Add(AudioSource& s);
  void Remove(AudioSource& s);
  std::vector<AudioSource*> m_active;  // playing or paused
};

}  // namespace engine
