/*
 * Declares a sound service in three layers. A singleton manager owns named groups, a group tracks
 * the records of its playing sounds beside a queue of idle audio sources, and a record pairs one
 * clip with one source plus its fade and loop settings. The static helpers at the end take the
 * manager as an argument and address sounds by resource name.
 */
#pragma once
#include <vector>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "src/core/MonoSingleton.h"
#include "src/core/ReferencePool.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

// One playing sound: a pooled record holding a borrowed player.
class SoundInfo : public IReference {
 public:
  bool IsLoop = false;
  float FadeVolumeDuration = 0;
  // Shared ownership keeps the clip alive for as long as this record refers to it.
  std::shared_ptr<const engine::AudioClip> AudioClip;
  engine::Ref<engine::AudioSource> AudioSource;

  void SetAudioSource(engine::AudioSource* source, float volume, bool mute);
  void Play();
  void Stop();
  void SetMute(bool mute);
  void SetVolume(float volume);
  bool IsPlaying() const;
  void Update();
  void Clear() override;

 private:
  float m_volume = 1;
  float m_time = 0;
};

// A named set of reusable players with its own mute and volume.
class SoundGroup {
 public:
  SoundGroup(std::string name, bool isMute, float volume, engine::GameObject* root);
  ~SoundGroup();
  std::string GroupName;
  bool IsMute = false;
  float Volume = 1;
  engine::Ref<engine::GameObject> Root;

  void PlaySound(SoundInfo* info);
  void SetMute(bool mute);
  void StopSoundGroup();
  void StopSound(const std::string& soundName);
  void SetVolume(float volume);
  void OnUpdate();
  size_t playingCount() const { return m_soundInfos.size(); }
  size_t freeCount() const { return m_freeAudioSource.size(); }

 private:
  // In start order. Vectors, not node lists: a warm group allocates nothing per sound.
  std::vector<SoundInfo*> m_soundInfos;
  std::vector<engine::Ref<engine::AudioSource>> m_freeAudioSource;  // first in, first out
};

class SoundMgr : public MonoSingleton<SoundMgr> {
  ENGINE_COMPONENT(SoundMgr)
 public:
  ~SoundMgr() override;
  void AddSoundGroup(const std::string& groupName, bool isMute, float volume);
  SoundGroup* GetSoundGroup(const std::string& groupName);
  void Play(SoundGroup* soundGroup, std::shared_ptr<const engine::AudioClip> audioClip, bool isLoop,
            float fadeVolumeDuration);
  float GetVolume(const std::string& groupName);
  void SetVolume(const std::string& groupName, float volume);
  void Update() override;

 private:
  // Each group sits behind its own pointer, so its address stays the same while other groups are
  // added.
  std::map<std::string, std::unique_ptr<SoundGroup>> m_soundGroup;
};

struct SoundExtension {
  static constexpr const char* GROUP_NAME_SOUND = "Sound";
  static constexpr const char* GROUP_NAME_BG = "BG";
  static void BatchCreateGroup(SoundMgr* mgr);
  // Plays once by default, whereas PlayBGSound loops unless told otherwise.
  static void PlaySound(SoundMgr* mgr, const std::string& resName, bool isLoop = false);
  static void StopSound(SoundMgr* mgr, const std::string& resName);
  static void PlayBGSound(SoundMgr* mgr, const std::string& resName, bool isLoop = true);
  // Takes no clip name, unlike StopSound, so the caller need not know which track is on.
  static void StopBGSound(SoundMgr* mgr);
  static void Mute_SoundGroup(SoundMgr* mgr, bool mute);
};
