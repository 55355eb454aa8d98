#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

namespace engine {

class AudioClip;

struct VoiceHandle {
  int slot = -1;
  uint32_t generation = 0;
  explicit operator bool() const { return slot >= 0; }
};

// The process's voices, shared by the main thread (start, stop, changes, each under a short
// lock) and the sound device's thread (Mix). The mixing side never allocates: voices are a
// fixed table and clips stay alive in a main-thread table until their voice has stopped.
class Mixer {
 public:
  static constexpr int kVoices = 64;
  static Mixer& Instance();

  // An empty handle when every voice is busy.
  VoiceHandle Start(const std::shared_ptr<const AudioClip>& clip, double atSeconds, float volume, bool mute, bool loop);
  void Stop(VoiceHandle h);
  void Set(VoiceHandle h, float volume, bool mute, bool loop, bool paused);
  void Seek(VoiceHandle h, double seconds);

  // Overwrites `frames` stereo frames with the mix, clamped to [-1, 1].
  void Mix(float* interleavedStereo, int frames, int sampleRate);
  int busyVoices() const;

 private:
  struct Voice {
    const float* data = nullptr;
    int frames = 0;
    int channels = 1;
    int rate = 44100;
    double cursor = 0;  // in frames of the clip
    float volume = 1;
    bool mute = false;
    bool loop = false;
    bool paused = false;
    bool active = false;
  };
  bool Valid(VoiceHandle h) const;

  mutable std::mutex m_lock;
  Voice m_voices[kVoices];
  // Main thread only.
  std::shared_ptr<const AudioClip> m_clips[kVoices];
  uint32_t m_generation[kVoices] = {};
  bool m_owned[kVoices] = {};
};

}  // namespace engine
