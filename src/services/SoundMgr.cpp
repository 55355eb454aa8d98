/*
 * Plays sounds in named groups that each have their own volume, mute state and reusable audio
 * sources. SoundMgr takes a SoundInfo record from the pool, fills it and hands it to a group,
 * which gives it a source and starts it. The per-frame Update advances fades and collects finished
 * sounds: the source goes to the group's free list and the record back to the pool. Stopping a
 * sound therefore only silences it, and the next Update does the clean-up. SoundExtension adds
 * shortcuts for the effects and background groups, which must be created first.
 */
#include "src/services/SoundMgr.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "src/core/AssetPathUtil.h"

ENGINE_REGISTER_COMPONENT(SoundMgr, engine::Component) {}

// ---- SoundInfo -------------------------------------------------------------------------

void SoundInfo::SetAudioSource(engine::AudioSource* source, float volume, bool mute) {
  // Stored even when null; the other methods check for a missing source, and IsPlaying then
  // reports false.
  AudioSource = source;
  m_volume = volume;
  if (!source) return;
  source->SetClip(AudioClip);
  source->loop = IsLoop;
  source->volume = volume;
  source->mute = mute;
}

void SoundInfo::Play() {
  engine::AudioSource* s = AudioSource.get();
  if (!s) return;
  // A fading sound starts silent, and Update raises it from there.
  if (FadeVolumeDuration > 0) s->volume = 0;
  s->Play();
}

void SoundInfo::Stop() {
  if (auto* s = AudioSource.get()) s->Stop();
}
void SoundInfo::SetMute(bool mute) {
  if (auto* s = AudioSource.get()) s->mute = mute;
}
void SoundInfo::SetVolume(float volume) {
  // m_volume is also the target of a fade, so a change in the middle of one is kept: the next
  // Update scales towards the new value.
  m_volume = volume;
  if (auto* s = AudioSource.get()) s->volume = volume;
}
bool SoundInfo::IsPlaying() const {
  auto* s = AudioSource.get();
  return s && s->isPlaying();
}

void SoundInfo::Update() {
  // A duration of 0 skips the block and with it the division. With volume 0.8 and a fade of 2 s,
  // 0.5 s gives 0.8 * 0.5 / 2 = 0.2; the clamp makes the last step land on m_volume and not above
  // it.
  if (m_time < FadeVolumeDuration) {
    m_time += engine::Time::deltaTime;
    if (auto* s = AudioSource.get())
      s->volume = m_volume * engine::Mathf::Clamp(m_time, 0.0f, FadeVolumeDuration) / FadeVolumeDuration;
  }
}

void SoundInfo::Clear() {
  m_time = 0;
  // Must come before AudioSource is reset, or the source would keep its clip while it waits for
  // reuse.
  if (auto* s = AudioSource.get()) s->SetClip(nullptr);
  AudioClip.reset();
  AudioSource.reset();
  IsLoop = false;
  FadeVolumeDuration = 0;
}

// ---- SoundGroup ------------------------------------------------------------------------

SoundGroup::SoundGroup(std::string name, bool isMute, float volume, engine::GameObject* root)
    : GroupName(std::move(name)), IsMute(isMute), Volume(volume), Root(root) {}

// Sounds still playing when the group goes give their records back.
SoundGroup::~SoundGroup() {
  // Records come from ReferencePool, so they are released to it and not deleted.
  for (SoundInfo* info : m_soundInfos) ReferencePool::Release(info);
}

void SoundGroup::PlaySound(SoundInfo* info) {
  engine::AudioSource* player = nullptr;
  // Takes free sources from the front and discards entries that give null, until a usable one is
  // found.
  while (!player && !m_freeAudioSource.empty()) {
    player = m_freeAudioSource.front().get();
    m_freeAudioSource.erase(m_freeAudioSource.begin());
  }
  // Without a Root no source can be made. The record is still added, counts as not playing and is
  // released by the next OnUpdate.
  if (!player && Root) {
    engine::GameObject* go = engine::GameObject::Create("AudioSource", &Root->transform());
    player = go->AddComponent<engine::AudioSource>();
  }
  info->SetAudioSource(player, Volume, IsMute);
  info->Play();
  m_soundInfos.push_back(info);
}

void SoundGroup::OnUpdate() {
  for (size_t i = 0; i < m_soundInfos.size();) {
    SoundInfo* info = m_soundInfos[i];
    info->Update();
    if (!info->IsPlaying()) {
      // The source is saved before Release, since the record belongs to the pool afterwards and
      // must not be read.
      if (info->AudioSource) m_freeAudioSource.push_back(info->AudioSource);
      // Erasing moves the next record to index i, so i advances only when nothing was removed.
      m_soundInfos.erase(m_soundInfos.begin() + static_cast<std::ptrdiff_t>(i));
      ReferencePool::Release(info);
    } else {
      ++i;
    }
  }
}

void SoundGroup::StopSound(const std::string& soundName) {
  for (SoundInfo* info : m_soundInfos)
    if (info->AudioClip && info->AudioClip->name() == soundName && info->IsPlaying()) {
      // Stops the first playing match only; other copies of the same sound go on.
      info->Stop();
      return;
    }
}

void SoundGroup::StopSoundGroup() {
  for (SoundInfo* info : m_soundInfos) info->Stop();
}

void SoundGroup::SetMute(bool mute) {
  // Kept for sounds started later, which get it in PlaySound.
  IsMute = mute;
  for (SoundInfo* info : m_soundInfos) info->SetMute(mute);
}

void SoundGroup::SetVolume(float volume) {
  Volume = volume;
  for (SoundInfo* info : m_soundInfos)
    if (info->IsPlaying()) info->SetVolume(volume);
}

// ---- SoundMgr --------------------------------------------------------------------------

SoundMgr::~SoundMgr() = default;

void SoundMgr::AddSoundGroup(const std::string& groupName, bool isMute, float volume) {
  if (m_soundGroup.count(groupName)) {
    // An existing group is kept with its settings and running sounds.
    engine::Log::Error("sound group " + groupName + " exists already");
    return;
  }
  engine::GameObject* root = engine::GameObject::Create(groupName + "_Group", &transform());
  m_soundGroup[groupName] = std::make_unique<SoundGroup>(groupName, isMute, volume, root);
}

SoundGroup* SoundMgr::GetSoundGroup(const std::string& groupName) {
  auto it = m_soundGroup.find(groupName);
  if (it == m_soundGroup.end()) {
    engine::Log::Error("soundGroup is null..." + groupName);
    return nullptr;
  }
  return it->second.get();
}

// The record is filled before PlaySound, because SetAudioSource passes its clip and loop flag to
// the source.
void SoundMgr::Play(SoundGroup* group, std::shared_ptr<const engine::AudioClip> clip, bool isLoop, float fade) {
  if (!group) return;
  SoundInfo* info = ReferencePool::Acquire<SoundInfo>();
  info->IsLoop = isLoop;
  info->AudioClip = std::move(clip);
  info->FadeVolumeDuration = fade;
  group->PlaySound(info);
}

float SoundMgr::GetVolume(const std::string& groupName) {
  SoundGroup* g = GetSoundGroup(groupName);
  // An unknown group gives 0, the same as a silent one; the error log tells them apart.
  return g ? g->Volume : 0.0f;
}

void SoundMgr::SetVolume(const std::string& groupName, float volume) {
  if (SoundGroup* g = GetSoundGroup(groupName)) g->SetVolume(volume);
}

void SoundMgr::Update() {
  for (auto& [name, g] : m_soundGroup) g->OnUpdate();
}

// ---- SoundExtension --------------------------------------------------------------------

void SoundExtension::BatchCreateGroup(SoundMgr* mgr) {
  mgr->AddSoundGroup(GROUP_NAME_SOUND, false, 1.0f);
  mgr->AddSoundGroup(GROUP_NAME_BG, false, 1.0f);
}

static std::shared_ptr<const engine::AudioClip> Clip(const std::string& resName) {
  auto clip = engine::Resources::Load<engine::AudioClip>(AssetPathUtil::GetSoundPath(resName));
  if (!clip) engine::Log::Error("sound not found: " + AssetPathUtil::GetSoundPath(resName));
  return clip;
}

void SoundExtension::PlaySound(SoundMgr* mgr, const std::string& resName, bool isLoop) {
  SoundGroup* g = mgr->GetSoundGroup(GROUP_NAME_SOUND);
  // Effects asked for while muted are not started at all, so unmuting does not bring them back.
  if (!g || g->IsMute) return;
  mgr->Play(g, Clip(resName), isLoop, 0);
}

void SoundExtension::StopSound(SoundMgr* mgr, const std::string& resName) {
  if (SoundGroup* g = mgr->GetSoundGroup(GROUP_NAME_SOUND)) g->StopSound(resName);
}

void SoundExtension::PlayBGSound(SoundMgr* mgr, const std::string& resName, bool isLoop) {
  // Stops the old track first so that two do not overlap. Its source is not free until the next
  // Update, so the new track uses another. Unlike effects, music starts even when muted and
  // becomes audible on unmuting.
  StopBGSound(mgr);
  if (SoundGroup* g = mgr->GetSoundGroup(GROUP_NAME_BG)) mgr->Play(g, Clip(resName), isLoop, 0);
}

void SoundExtension::StopBGSound(SoundMgr* mgr) {
  if (SoundGroup* g = mgr->GetSoundGroup(GROUP_NAME_BG)) g->StopSoundGroup();
}

void SoundExtension::Mute_SoundGroup(SoundMgr* mgr, bool mute) {
  if (SoundGroup* g = mgr->GetSoundGroup(GROUP_NAME_SOUND)) g->SetMute(mute);
  if (SoundGroup* g = mgr->GetSoundGroup(GROUP_NAME_BG)) g->SetMute(mute);
}
