#pragma once
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;

// Plays one clip at a time. Playback runs on real time: timeScale 0 does not hold it, and a
// muted source keeps moving through its clip.
class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)
 public:
  std::string clipPath;  // serialised as "clip": a resource path such as "Sound/get1"
  bool loop = false;
  float volume = 1;
  bool mute = false;
  bool playOnAwake = true;

  // Setting a clip stops what was playing.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  const std::shared_ptr<const AudioClip>& clip() const { return m_clip; }

  // Starts the clip from its beginning.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const { return m_playing && !m_paused; }
  bool isPaused() const { return m_playing && m_paused; }
  // Play position in seconds.
  float time() const { return static_cast<float>(m_time); }
  void SetTime(float seconds);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  void Finish();
  void Publish();

  std::shared_ptr<const AudioClip> m_clip;
  double m_time = 0;
  bool m_playing = false;
  bool m_paused = false;
  VoiceHandle m_voice;
  // What the mixer was last told, so changed fields are sent once per frame.
  float m_sentVolume = 1;
  bool m_sentMute = false, m_sentLoop = false;
  int m_systemIndex = -1;
};

}  // namespace engine
