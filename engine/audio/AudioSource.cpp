/*
 * Ties a component to one mixer voice while keeping its own clock. Play starts the voice,
 * remembers the settings it sent and joins the AudioSystem's list; from then on that system
 * advances m_time, calls Publish to send changed fields and calls Finish when a clip that does not
 * loop runs out. Stop, OnDisable and the clip's end all go through Finish, which gives the voice
 * back and leaves the list.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource, Component) {
  fields.Add("clip", &AudioSource::clipPath);
  fields.Add("loop", &AudioSource::loop);
  fields.Add("volume", &AudioSource::volume);
  fields.Add("mute", &AudioSource::mute);
  fields.Add("playOnAwake", &AudioSource::playOnAwake);
}

void AudioSource::Awake() {
  if (clipPath.empty()) return;
  m_clip = Resources::Load<AudioClip>(clipPath);
  if (!m_clip) Log::Error("AudioSource on '" + transform().GetPath() + "': no sound '" + clipPath + "'");
}

void AudioSource::OnEnable() {
  if (playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  Stop();
  m_clip = std::move(clip);
}

void AudioSource::Play() {
  Stop();
  if (!m_clip || m_clip->frames() == 0) return;
  m_playing = true;
  m_time = 0;
  // With no free voice the handle is empty; the source still counts as playing and its clock runs,
  // while the mixer ignores calls made with that handle.
  m_voice = Mixer::Instance().Start(m_clip, 0, volume, mute, loop);
  m_sentVolume = volume;
  m_sentMute = mute;
  m_sentLoop = loop;
  World::Current().GetSystem<AudioSystem>().Add(*this);
}

void AudioSource::Stop() {
  if (!m_playing) return;
  Finish();
}

void AudioSource::Finish() {
  Mixer::Instance().Stop(m_voice);
  m_voice = {};
  m_playing = m_paused = false;
  m_time = 0;
  // FindSystem may give null, and then there is no list to leave.
  if (auto* s = World::Current().FindSystem<AudioSystem>()) s->Remove(*this);
}

void AudioSource::Pause() {
  if (!m_playing || m_paused) return;
  m_paused = true;
  Mixer::Instance().Set(m_voice, volume, mute, loop, true);
}

void AudioSource::UnPause() {
  if (!m_playing || !m_paused) return;
  m_paused = false;
  Mixer::Instance().Set(m_voice, volume, mute, loop, false);
}

void AudioSource::SetTime(float seconds) {
  if (!m_clip) return;
  // At exactly length(), an unpaused source that does not loop finishes on the next EarlyUpdate.
  m_time = Mathf::Clamp(seconds, 0.0f, m_clip->length());
  if (m_playing) Mixer::Instance().Seek(m_voice, m_time);
}

void AudioSource::Publish() {
  if (volume == m_sentVolume && mute == m_sentMute && loop == m_sentLoop) return;
  m_sentVolume = volume;
  m_sentMute = mute;
  m_sentLoop = loop;
  Mixer::Instance().Set(m_voice, volume, mute, loop, m_paused);
}

}  // namespace engine
