/*
 * Runs the sound manager in a small world with an effects group and a music group, mostly on short
 * generated clips. The tests start sounds, step frames so that clips can end, and then read the
 * groups' playing and free counts or the AudioSource components below the group's root. Players
 * are pooled: one whose clip has ended moves to the free list and is taken again by the next Play.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "src/services/SoundMgr.h"

namespace {

struct SoundWorld {
  engine::World world;
  // Declared after world, because members are built in order and the manager is created inside
  // that world.
  SoundMgr* mgr = SoundMgr::Instance();
  SoundWorld() { SoundExtension::BatchCreateGroup(mgr); }
  // Dereferences without a check, which relies on the constructor having created the groups.
  SoundGroup& Effects() { return *mgr->GetSoundGroup(SoundExtension::GROUP_NAME_SOUND); }
  SoundGroup& Music() { return *mgr->GetSoundGroup(SoundExtension::GROUP_NAME_BG); }
  void Frames(int n) { world.StepFrames(n, 1 / 60.f); }
};

std::shared_ptr<const engine::AudioClip> Beep(const char* name, float seconds) {
  // Mono at 8000 samples a second: 0.1 s gives 800 samples, all 0.1.
  return engine::AudioClip::Create(name, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.1f), 1, 8000);
}

TEST(SoundTest, AMutedEffectsGroupStartsNothingAndMutedMusicStartsMutedThenUnmutes) {
  SoundWorld w;
  SoundExtension::Mute_SoundGroup(w.mgr, true);
  // Effects are dropped while muted, but music has to run silently so that unmuting can bring it
  // back.
  SoundExtension::PlaySound(w.mgr, "get1");
  EXPECT_EQ(w.Effects().playingCount(), 0u);
  SoundExtension::PlayBGSound(w.mgr, "bgm1", true);
  ASSERT_EQ(w.Music().playingCount(), 1u);
  w.Frames(2);
  std::vector<engine::AudioSource*> sources;
  w.Music().Root->GetComponentsInChildren<engine::AudioSource>(sources);
  // Guards the indexing of sources[0] below.
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_TRUE(sources[0]->mute);
  EXPECT_TRUE(sources[0]->isPlaying());
  SoundExtension::Mute_SoundGroup(w.mgr, false);
  EXPECT_FALSE(sources[0]->mute);
}

TEST(SoundTest, TwoEffectsEndingInOneFrameAreBothRecycledAndTheirPlayersReused) {
  SoundWorld w;
  w.mgr->Play(&w.Effects(), Beep("a", 0.1f), false, 0);
  w.mgr->Play(&w.Effects(), Beep("b", 0.1f), false, 0);
  EXPECT_EQ(w.Effects().playingCount(), 2u);
  // Ten frames are about 0.17 s, so both 0.1 s clips end in the same step. A recycling loop that
  // skips the neighbour of a removed entry would leave one playing.
  w.Frames(10);
  EXPECT_EQ(w.Effects().playingCount(), 0u);
  EXPECT_EQ(w.Effects().freeCount(), 2u);
  w.mgr->Play(&w.Effects(), Beep("c", 0.5f), false, 0);
  w.mgr->Play(&w.Effects(), Beep("d", 0.5f), false, 0);
  // Both free players were taken for the new clips.
  EXPECT_EQ(w.Effects().freeCount(), 0u);
  std::vector<engine::AudioSource*> sources;
  w.Effects().Root->GetComponentsInChildren<engine::AudioSource>(sources, true);
  EXPECT_EQ(sources.size(), 2u);  // no third player was made
}

TEST(SoundTest, StopSoundStopsTheOlderOfTwoAndNewMusicStopsTheOld) {
  SoundWorld w;
  auto clip = Beep("hit", 2.0f);
  w.mgr->Play(&w.Effects(), clip, false, 0);
  w.mgr->Play(&w.Effects(), clip, false, 0);
  w.Frames(1);
  // Two sounds share this name; a stop by name must leave one of them playing.
  w.Effects().StopSound("hit");
  w.Frames(1);
  EXPECT_EQ(w.Effects().playingCount(), 1u);

  w.mgr->Play(&w.Music(), Beep("m1", 5.0f), true, 0);
  w.Frames(1);
  // No frame passes between this stop and the next Play, so the stop must not take the new music
  // with it.
  SoundExtension::StopBGSound(w.mgr);
  w.mgr->Play(&w.Music(), Beep("m2", 5.0f), true, 0);
  w.Frames(1);
  EXPECT_EQ(w.Music().playingCount(), 1u);
}

TEST(SoundTest, AnUnknownGroupLogsAndDoesNothing) {
  SoundWorld w;
  engine::LogCapture log;
  EXPECT_EQ(w.mgr->GetSoundGroup("Nope"), nullptr);
  EXPECT_TRUE(log.Contains("soundGroup is null...Nope", engine::LogLevel::Error));
}

TEST(SoundTest, EverySoundTheGameNamesLoads) {
  for (const char* n : {"get1", "get2", "scream", "ernie_1", "ernie_2", "ernie_3", "hit", "laughter", "victory", "fail",
                        "coin", "absorb", "crawl", "samsh", "bridge", "bgm1", "bgm2"})
    EXPECT_NE(engine::Resources::Load<engine::AudioClip>(std::string("Sound/") + n), nullptr) << n;
}

}  // namespace
