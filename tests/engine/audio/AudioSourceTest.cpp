/*
 * Plays generated tones through AudioSource components in a test world and observes them from two
 * sides. Stepping frames moves the playback position, read through isPlaying() and time(), while
 * AudioSystem::MixInto yields the samples a device would get. Volume and mute set on a source
 * reach the mix only once a frame has run. The mixer is shared by the whole process, so tests that
 * mix or count voices stop their sources before the next measurement. One test mixes on a second
 * thread while the main thread changes clips.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;

// A clip of `seconds` of a 440 Hz tone at 44.1 kHz.
std::shared_ptr<const AudioClip> Tone(float seconds, int channels = 1) {
  const int rate = 44100;
  // Rounded rather than truncated, so a product that falls just under a whole number does not lose
  // a frame.
  const int frames = static_cast<int>(std::lround(seconds * rate));
  std::vector<float> s(static_cast<size_t>(frames * channels));
  // The second channel has half the amplitude and the opposite sign, so a test can tell the sides
  // apart and notice if they are swapped or blended.
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i * channels + c)] = (c == 0 ? 0.5f : -0.25f) * std::sin(2 * 3.14159265f * 440 * i / rate);
  return AudioClip::Create("tone", std::move(s), channels, rate);
}

// Needs a live world, which the fixture provides. The object keeps the component, so callers use
// the pointer but do not delete it.
AudioSource* Source(std::shared_ptr<const AudioClip> clip) {
  AudioSource* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  s->SetClip(std::move(clip));
  return s;
}

// Peak of one mixed block.
float MixPeak(int frames = 512) {
  // Filled with 7 so that MixInto must overwrite the buffer: a sample left untouched or added to
  // would show up as a peak far above 1. The size is doubled for interleaved left and right.
  std::vector<float> buf(static_cast<size_t>(frames) * 2, 7.0f);
  engine::AudioSystem::MixInto(buf.data(), frames, 48000);
  float p = 0;
  for (float v : buf) p = std::fmax(p, std::fabs(v));
  return p;
}

// GoogleTest builds a new fixture for each test, so every test gets its own world.
class AudioSourceTest : public ::testing::Test {
 protected:
  testing_support::TestWorld w;
};

TEST_F(AudioSourceTest, OneSecondClipPlaysForOneSecondOfRealTimeThenStops) {
  AudioSource* s = Source(Tone(1.0f));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  // A frame is 1/60 s, so 59 frames leave the clip one frame short of its end and the next one
  // finishes it.
  w.Frames(59);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 59.0f / 60, 1e-4f);
  w.Frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0);
  EXPECT_EQ(w.world.GetSystem<engine::AudioSystem>().activeSources(), 0u);
}

TEST_F(AudioSourceTest, PlaybackFollowsRealTimeWhateverTheFlags) {
  struct Case {
    const char* what;
    float timeScale;
    bool loop;
    bool mute;
    int frames;
    bool playing;
    float time;
  };
  // Looped rows wrap at the 1 s clip length: 90 frames are 1.5 s and 150 are 2.5 s, both at
  // position 0.5. A clip that has ended reports position 0.
  const Case cases[] = {
      {"timeScale 0 does not hold audio", 0.0f, false, false, 30, true, 0.5f},
      {"timeScale 0 still ends the clip", 0.0f, false, false, 60, false, 0.0f},
      {"a slow game does not slow audio", 0.25f, false, false, 60, false, 0.0f},
      {"a looped clip keeps playing", 1.0f, true, false, 90, true, 0.5f},
      {"a looped clip keeps playing at timeScale 0", 0.0f, true, false, 150, true, 0.5f},
      {"mute keeps the position moving", 1.0f, false, true, 30, true, 0.5f},
      {"a muted clip still ends", 1.0f, false, true, 60, false, 0.0f},
  };
  for (const Case& c : cases) {
    engine::Time::timeScale = c.timeScale;
    AudioSource* s = Source(Tone(1.0f));
    s->loop = c.loop;
    s->mute = c.mute;
    s->Play();
    w.Frames(c.frames);
    EXPECT_EQ(s->isPlaying(), c.playing) << c.what;
    EXPECT_NEAR(s->time(), c.time, 1e-3f) << c.what;
    // A looped source would otherwise play on through the following rows.
    s->Stop();
  }
  // timeScale is global and would carry over into later tests. The loop uses EXPECT only, so a
  // failed row still gets here.
  engine::Time::timeScale = 1;
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource* s = Source(Tone(1.0f));
  s->Play();
  w.Frames(30);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // Two seconds pass while paused, twice the clip's length. Only the 30 frames before and the 30
  // after count towards its end.
  w.Frames(120);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  w.Frames(29);
  EXPECT_TRUE(s->isPlaying());
  w.Frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, StopAndPlayStartOver) {
  AudioSource* s = Source(Tone(1.0f));
  s->Play();
  w.Frames(30);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0);
  s->Play();
  w.Frames(30);
  s->Play();  // restarts
  EXPECT_FLOAT_EQ(s->time(), 0);
  // If the second Play had gone on from 0.5 s, the clip would have ended 30 frames in; still
  // playing after 59 shows a full restart.
  w.Frames(59);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, DeactivatingOrClearingTheClipStopsPlayback) {
  AudioSource* a = Source(Tone(1.0f));
  a->Play();
  a->gameObject().SetActive(false);
  EXPECT_FALSE(a->isPlaying());
  AudioSource* b = Source(Tone(1.0f));
  b->Play();
  b->SetClip(nullptr);
  EXPECT_FALSE(b->isPlaying());
  AudioSource* c = Source(Tone(1.0f));
  c->Play();
  engine::Destroy(&c->gameObject());
  // The counts are read after a frame, which gives Destroy time to take effect; the two cases
  // above must stop at once.
  w.Frames(1);
  EXPECT_EQ(w.world.GetSystem<engine::AudioSystem>().activeSources(), 0u);
  EXPECT_EQ(engine::Mixer::Instance().busyVoices(), 0);
}

TEST_F(AudioSourceTest, WithoutAClipPlayDoesNothing) {
  AudioSource* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  w.Frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, TemplateSourceLoadsItsClipAndPlaysOnAwake) {
  std::string error;
  auto t = engine::Template::Parse(
      R"({"name":"Music","components":[{"type":"AudioSource","clip":"Sound/get1","volume":0.5}]})", "music.prefab.json",
      false, &error);
  ASSERT_TRUE(t) << error;
  // Play is not called and no frame is stepped, so instantiating alone must have loaded the clip
  // and started it.
  AudioSource* s = t->Instantiate()->GetComponent<AudioSource>();
  ASSERT_TRUE(s->clip());
  EXPECT_EQ(s->clip()->name(), "get1");
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->volume, 0.5f);
}

TEST_F(AudioSourceTest, AMissingClipPathIsNamedInTheLog) {
  engine::LogCapture log;
  std::string error;
  auto t = engine::Template::Parse(R"({"name":"S","components":[{"type":"AudioSource","clip":"Sound/nothing_here"}]})",
                                   "s.prefab.json", false, &error);
  // A missing sound does not make the template invalid. Parsing succeeds and the problem shows in
  // the log, with the object's name and the path.
  ASSERT_TRUE(t) << error;
  AudioSource* s = t->Instantiate()->GetComponent<AudioSource>();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.Contains("AudioSource on 'S': no sound 'Sound/nothing_here'"));
}

TEST_F(AudioSourceTest, MixIntoSoundsOnlyWhatIsAudible) {
  struct Case {
    const char* what;
    bool mute;
    bool pause;
    bool stop;
    float volume;
    bool audible;
  };
  const Case cases[] = {
      {"a playing clip", false, false, false, 1.0f, true}, {"a quiet clip", false, false, false, 0.2f, true},
      {"a muted clip", true, false, false, 1.0f, false},   {"a paused clip", false, true, false, 1.0f, false},
      {"a stopped clip", false, false, true, 1.0f, false}, {"a clip at volume 0", false, false, false, 0.0f, false},
  };
  EXPECT_EQ(MixPeak(), 0.0f) << "nothing plays yet";
  for (const Case& c : cases) {
    AudioSource* s = Source(Tone(1.0f));
    s->Play();
    s->mute = c.mute;
    s->volume = c.volume;
    if (c.pause) s->Pause();
    if (c.stop) s->Stop();
    w.Frames(1);  // field changes reach the mixer at the end of the frame
    float peak = MixPeak();
    // 512 frames at 48 kHz hold over four periods of the tone, so the block contains its peak. The
    // quietest audible row reaches about 0.5 * 0.2 = 0.1, well clear of the 0.01 threshold.
    EXPECT_EQ(peak > 0.01f, c.audible) << c.what << ": peak " << peak;
    EXPECT_LE(peak, 0.5f * c.volume + 1e-3f) << c.what;
    // The next row must measure its own source alone.
    s->Stop();
  }
}

TEST_F(AudioSourceTest, MixIntoKeepsStereoChannelsApartAndClampsTheSum) {
  AudioSource* s = Source(Tone(1.0f, 2));
  s->Play();
  std::vector<float> buf(2 * 256);
  // Mixed at the clip's own rate; 256 frames cover about two and a half periods, enough for both
  // sides to reach their peaks.
  engine::AudioSystem::MixInto(buf.data(), 256, 44100);
  float left = 0, right = 0;
  for (int i = 0; i < 256; ++i) {
    left = std::fmax(left, std::fabs(buf[static_cast<size_t>(2 * i)]));
    right = std::fmax(right, std::fabs(buf[static_cast<size_t>(2 * i + 1)]));
  }
  EXPECT_NEAR(left, 0.5f, 0.02f);
  EXPECT_NEAR(right, 0.25f, 0.02f);
  s->Stop();
  // Eight loud voices together stay within [-1, 1].
  std::vector<AudioSource*> many;
  // The tones start together and so add in phase: 8 * 0.5 would peak near 4, and only clamping
  // brings that to exactly 1.
  for (int i = 0; i < 8; ++i) {
    many.push_back(Source(Tone(1.0f)));
    many.back()->Play();
  }
  engine::AudioSystem::MixInto(buf.data(), 256, 44100);
  float peak = 0;
  for (float v : buf) peak = std::fmax(peak, std::fabs(v));
  EXPECT_FLOAT_EQ(peak, 1.0f);
}

TEST_F(AudioSourceTest, AShortClipEndsInsideTheMixWithoutReadingPastIt) {
  AudioSource* s = Source(Tone(0.005f));  // 220 frames
  s->Play();
  std::vector<float> buf(2 * 1024);
  engine::AudioSystem::MixInto(buf.data(), 1024, 44100);
  // Frame 10 is used because a sine starts at 0, so the first frame would be silent in any case.
  EXPECT_GT(std::fabs(buf[2 * 10]), 0.0f);
  // Starts a few frames after the clip's end, leaving room for rounding of its length.
  for (int i = 230; i < 1024; ++i) ASSERT_EQ(buf[static_cast<size_t>(2 * i)], 0.0f) << i;
}

TEST_F(AudioSourceTest, TheDeviceThreadMixesWhileTheGameStartsAndStopsSounds) {
  std::atomic<bool> done{false};
  // Counts mixed blocks so the loop below can go on until the thread has done at least 20, even if
  // it starts late; otherwise the two might hardly overlap.
  std::atomic<int> blocks{0};
  std::thread device([&] {
    std::vector<float> buf(2 * 256);
    while (!done.load()) {
      engine::AudioSystem::MixInto(buf.data(), 256, 48000);
      blocks.fetch_add(1);
    }
  });
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 8; ++i) sources.push_back(Source(Tone(0.05f)));
  // Clips are replaced and dropped while the device may be reading them.
  for (int round = 0; round < 400 || blocks.load() < 20; ++round) {
    AudioSource* s = sources[static_cast<size_t>(round % 8)];
    // Since 3 and 8 share no factor, every source gets its clip replaced in turn. The source lets
    // go of its old clip here, possibly in the middle of a mix.
    if (round % 3 == 0) s->SetClip(Tone(0.05f));
    s->volume = 0.1f * static_cast<float>(round % 10);
    s->Play();
    w.Frames(1);
  }
  done = true;
  // The thread uses locals by reference and a joinable std::thread must not be destroyed, so it is
  // joined before anything can leave the test.
  device.join();
  for (AudioSource* s : sources) s->Stop();
  EXPECT_EQ(engine::Mixer::Instance().busyVoices(), 0);
}

}  // namespace
