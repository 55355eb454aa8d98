/*
 * Drives AudioClip through its two text-or-bytes entry points, FromWav and FromRecipe, and through
 * Resources::Load, which picks between files on disk. Good input is checked by frame count,
 * length, peak, RMS and single samples; bad input must give a null clip and an error that starts
 * with the path passed in. Helpers build WAV bytes in memory, so cases can be damaged byte by
 * byte. Some tests change process-wide state, namely the resource roots and the unheard flag, and
 * put it back before they end. The last test compares clips made in unheard mode with normally
 * made ones.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::AudioClip;

// A RIFF/WAVE file around raw PCM bytes.
std::string Wav(int channels, int rate, int bits, const std::string& pcm, int format = 1) {
  // WAV stores its numbers with the low byte first, so both lambdas emit bytes by shifting rather
  // than by copying memory, which keeps the result the same on any host.
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  out += "RIFF";
  // The RIFF size counts what follows its own 8-byte header: 4 for "WAVE", 24 for the format
  // chunk, 8 for the data header, then the samples. Three 16-bit samples give 36 + 6 = 42 in a
  // 50-byte file.
  u32(static_cast<uint32_t>(36 + pcm.size()));
  out += "WAVEfmt ";
  u32(16);
  u16(static_cast<uint32_t>(format));
  u16(static_cast<uint32_t>(channels));
  u32(static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: stereo 16-bit at 22050 Hz gives 88200 and 4.
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint32_t>(channels * bits / 8));
  u16(static_cast<uint32_t>(bits));
  out += "data";
  u32(static_cast<uint32_t>(pcm.size()));
  out += pcm;
  return out;
}

// Each sample goes through uint16_t so the shift works on its plain bit pattern: -32768 is 0x8000
// and becomes the bytes 00 80, low byte first.
std::string Pcm16(std::initializer_list<int16_t> v) {
  std::string s;
  for (int16_t x : v) {
    s += static_cast<char>(static_cast<uint16_t>(x) & 0xFF);
    s += static_cast<char>(static_cast<uint16_t>(x) >> 8);
  }
  return s;
}

TEST(AudioClipTest, WavSamplesDecodeToFloats) {
  std::string error;
  // The length 3 is passed because the last sample is a zero byte, where a plain C string would
  // end. 8-bit WAV samples are unsigned around 128, so 0x80 is 0, 0xFF is 127/128 and 0x00 is -1.
  auto mono8 = AudioClip::FromWav(Wav(1, 8000, 8, std::string("\x80\xFF\x00", 3)), "m", "m.wav", &error);
  ASSERT_TRUE(mono8) << error;
  EXPECT_EQ(mono8->frames(), 3);
  EXPECT_EQ(mono8->frequency(), 8000);
  EXPECT_FLOAT_EQ(mono8->samples()[0], 0.0f);
  EXPECT_NEAR(mono8->samples()[1], 127.0f / 128, 1e-6f);
  EXPECT_FLOAT_EQ(mono8->samples()[2], -1.0f);

  // Samples are interleaved, so these four values are two frames: samples()[0] and [1] are the
  // left and right of the first one. 16384 / 32768 gives the 0.5 expected below.
  auto stereo16 = AudioClip::FromWav(Wav(2, 22050, 16, Pcm16({16384, -32768, 0, 32767})), "s", "s.wav", &error);
  ASSERT_TRUE(stereo16) << error;
  EXPECT_EQ(stereo16->channels(), 2);
  EXPECT_EQ(stereo16->frames(), 2);
  EXPECT_FLOAT_EQ(stereo16->samples()[0], 0.5f);
  EXPECT_FLOAT_EQ(stereo16->samples()[1], -1.0f);
  // Length is frames over rate, not samples over rate; counting all four samples would double it.
  EXPECT_NEAR(stereo16->length(), 2.0f / 22050, 1e-9f);
}

TEST(AudioClipTest, WrittenWavReadsBack) {
  testing_support::TempDir dir;
  auto clip = AudioClip::Create("c", {0.0f, 0.5f, -0.5f, 0.25f}, 1, 11025);
  ASSERT_TRUE(clip->WriteWav(dir / "c.wav"));
  std::string bytes, error;
  ASSERT_TRUE(engine::Resources::ReadFile(dir / "c.wav", bytes));
  auto back = AudioClip::FromWav(bytes, "c", "c.wav", &error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->frames(), 4);
  // The tolerance is a little over three 16-bit steps (1/32768, about 3.1e-5), so rounding to
  // integer samples passes while a wrong scale, sign or order does not.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(back->samples()[static_cast<size_t>(i)], clip->samples()[static_cast<size_t>(i)], 1e-4f);
}

TEST(AudioClipTest, BadWavFilesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  // Four samples take 8 bytes. Cutting 3 leaves 5 while the data header still announces 8, so the
  // chunk reaches beyond the file.
  std::string truncated = Wav(1, 8000, 16, Pcm16({1, 2, 3, 4}));
  truncated.resize(truncated.size() - 3);
  std::string noData = Wav(1, 8000, 16, "");
  // 36 bytes are the 12-byte RIFF header plus the 24-byte format chunk, so the data header goes
  // too and this differs from a data chunk of size 0.
  noData.resize(36);  // format only
  // Most rows break one property of an otherwise complete file. The float row has both format 3
  // and 32 bits, and its message pins that the format is reported before the bit depth. The "no
  // samples" row holds one 16-bit value in a stereo file: 2 bytes, less than one 4-byte frame.
  const Case cases[] = {
      {"empty", "", "not a RIFF/WAVE file"},
      {"text", "hello, this is not a sound at all", "not a RIFF/WAVE file"},
      {"float samples", Wav(1, 8000, 32, Pcm16({0, 0}), 3), "only PCM is supported (format 3)"},
      {"24-bit", Wav(1, 8000, 24, std::string(6, '\0')), "only 8- and 16-bit samples are supported (24-bit)"},
      {"six channels", Wav(6, 8000, 16, std::string(24, '\0')), "only mono and stereo are supported (6 channels)"},
      {"zero rate", Wav(1, 0, 16, Pcm16({0})), "sample rate out of range (0)"},
      {"chunk past the end", truncated, "chunk 'data' runs past the end of the file"},
      {"no data", noData, "no data chunk"},
      {"no samples", Wav(2, 8000, 16, Pcm16({5})), "no samples"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The second argument is the clip's name and the third the path used in messages, hence the
    // "x.wav: " prefix below.
    EXPECT_FALSE(AudioClip::FromWav(c.bytes, "x", "x.wav", &error)) << c.what;
    EXPECT_EQ(error, std::string("x.wav: ") + c.expected) << c.what;
  }
}

TEST(AudioClipTest, ResourcesPreferAWavOverARecipeOfTheSameName) {
  testing_support::TempDir dir;
  // The WAV has three frames, while half a second of the recipe would need thousands even at the
  // lowest accepted sample rate of 8000, so the frame count alone tells which file was loaded.
  dir.Write("Sound/beep.wav", Wav(1, 8000, 16, Pcm16({100, 200, 300})));
  dir.Write("Sound/beep.sfx.json", R"({"wave":"sine","frequency":440,"duration":0.5})");
  dir.Write("Sound/hum.sfx.json", R"({"wave":"sine","frequency":220,"duration":0.5})");
  engine::Resources::SetRoots({dir.path()});
  auto beep = engine::Resources::Load<AudioClip>("Sound/beep");
  auto hum = engine::Resources::Load<AudioClip>("Sound/hum");
  auto none = engine::Resources::Load<AudioClip>("Sound/none");
  // The roots are global. They go back to the default before the first ASSERT, since a failing
  // ASSERT returns at once and would leave later tests looking in a deleted folder.
  engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
  ASSERT_TRUE(beep);
  EXPECT_EQ(beep->frames(), 3);
  EXPECT_EQ(beep->name(), "beep");
  ASSERT_TRUE(hum);
  EXPECT_EQ(hum->name(), "hum");
  EXPECT_FALSE(none);
}

TEST(AudioClipTest, EveryGameSoundIsARecipeThatMakesSound) {
  // Every name the game plays; the background tunes loop.
  const char* effects[] = {"get1",    "get2", "scream", "ernie_1", "ernie_2", "ernie_3", "hit",   "laughter",
                           "victory", "fail", "coin",   "absorb",  "crawl",   "samsh",   "bridge"};
  // The RMS floor catches a recipe that renders but is close to inaudible, and the peak limit one
  // whose layers add up beyond full scale.
  for (const char* name : effects) {
    auto c = engine::Resources::Load<AudioClip>(std::string("Sound/") + name);
    ASSERT_TRUE(c) << name;
    EXPECT_GT(c->Rms(), 0.02f) << name;
    EXPECT_LE(c->Peak(), 1.0f) << name;
    EXPECT_GE(c->length(), 0.05f) << name;
    EXPECT_LE(c->length(), 3.0f) << name;
  }
  for (const char* name : {"bgm1", "bgm2"}) {
    auto c = engine::Resources::Load<AudioClip>(std::string("Sound/") + name);
    ASSERT_TRUE(c) << name;
    EXPECT_GT(c->Rms(), 0.02f) << name;
    EXPECT_LE(c->Peak(), 1.0f) << name;
    EXPECT_GE(c->length(), 8.0f) << name;
    EXPECT_LE(c->length(), 20.0f) << name;
    // No long silence anywhere in a tune: every half second has something in it.
    const int win = c->frequency() / 2;
    // Walks half-second windows that do not overlap; at 44100 Hz they start at frames 0, 22050,
    // 44100 and so on. A remainder shorter than one window is not looked at. The frame number
    // serves directly as the sample index, which fits one-channel clips.
    for (int i = 0; i + win <= c->frames(); i += win) {
      double sum = 0;
      for (int k = 0; k < win; ++k)
        sum += c->samples()[static_cast<size_t>(i + k)] * c->samples()[static_cast<size_t>(i + k)];
      // RMS of the window rather than its peak, so a lone click cannot hide half a second of
      // silence.
      EXPECT_GT(std::sqrt(sum / win), 0.005) << name << " near " << static_cast<float>(i) / c->frequency() << " s";
    }
  }
  // And nothing else sits in the folder unchecked: every recipe there loads.
  for (const auto& e : std::filesystem::directory_iterator(engine::Resources::DefaultRoot() / "Sound")) {
    // Every entry directly in the folder is parsed as a recipe, whatever its extension, so putting
    // any other kind of file there makes this test fail.
    std::string text, error;
    ASSERT_TRUE(engine::Resources::ReadFile(e.path(), text));
    EXPECT_TRUE(AudioClip::FromRecipe(text, "x", e.path().string(), &error)) << error;
  }
}

TEST(AudioClipTest, RecipesRenderWhatTheySay) {
  std::string error;
  // 0.5 s held plus 0.1 s release.
  auto tone = AudioClip::FromRecipe(
      R"({"wave":"square","frequency":441,"duration":0.5,"volume":0.6,"envelope":{"attack":0,"decay":0,"sustain":1,"release":0.1}})",
      "t", "t.sfx.json", &error);
  ASSERT_TRUE(tone) << error;
  EXPECT_NEAR(tone->length(), 0.6f, 1e-3f);
  EXPECT_NEAR(tone->Peak(), 0.6f, 1e-4f);
  // The held part alone gives sqrt(0.6 * 0.6 * 0.5 / 0.6), about 0.55, so the bound leaves ample
  // room whatever the release adds.
  EXPECT_GT(tone->Rms(), 0.4f);  // a square wave is loud throughout
  // A melody of four steps with a rest lasts four steps plus its release.
  auto tune = AudioClip::FromRecipe(R"({"wave":"sine","melody":"C5 - E5 .","step":0.1,"envelope":{"release":0.05}})", "m",
                                    "m.sfx.json", &error);
  ASSERT_TRUE(tune) << error;
  // E5 starts after two steps, at 0.2 s. The dot stretches it to two steps, of which it sounds 85
  // percent, 0.17 s, and the 0.05 s release follows: 0.42 s in all.
  EXPECT_NEAR(tune->length(), 0.2f + 0.2f * 0.85f + 0.05f, 2e-3f);
  // The rest is silent.
  const int rate = tune->frequency();
  // C5 sounds for 0.085 s and its release ends near 0.135 s, so the scan from 0.16 s to 0.2 s lies
  // wholly inside the rest and clear of the tail.
  float rest = 0;
  for (int i = static_cast<int>(0.16f * rate); i < static_cast<int>(0.2f * rate); ++i)
    rest = std::fmax(rest, std::fabs(tune->samples()[static_cast<size_t>(i)]));
  EXPECT_LT(rest, 1e-6f);
  // A looping recipe is exactly its duration long; tails wrap to the start.
  auto loop = AudioClip::FromRecipe(
      R"({"duration":1,"loop":true,"layers":[{"wave":"triangle","frequency":220,"start":0.8,"duration":0.4}]})", "l",
      "l.sfx.json", &error);
  ASSERT_TRUE(loop) << error;
  EXPECT_EQ(loop->frames(), loop->frequency());
  // The layer runs from 0.8 s to 1.2 s in a 1 s loop, so its last 0.2 s lands on the start. The
  // sample at 0.1 s lies in that wrapped part and would be 0 if the tail were cut off.
  EXPECT_GT(std::fabs(loop->samples()[static_cast<size_t>(0.1f * loop->frequency())]), 0.0f);
  // The same recipe renders the same samples (noise included).
  const char* noise = R"({"wave":"noise","duration":0.1,"seed":9})";
  // The clips get different names, which shows that the noise depends on the recipe and its seed
  // and not on what the clip is called or what was rendered before.
  auto a = AudioClip::FromRecipe(noise, "a", "a", &error), b = AudioClip::FromRecipe(noise, "b", "b", &error);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->samples(), b->samples());
}

TEST(AudioClipTest, BadRecipesAreRefusedWithTheJsonPath) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Each path names the offending value: list positions count from 0, so /layers/1 is the second
  // layer, and a bare / means the recipe as a whole. In the row with "repeat" one pass is 4 steps
  // of 10 s, 40 s and within the limit; only the 100 repeats take it over 60.
  const Case cases[] = {
      {R"([1])", "r.json: /: expected an object"},
      {R"({"wave":"sine","frequency":440,"duration":0.2,)", "r.json: not valid JSON"},
      {R"({"wave":"sqare","frequency":440,"duration":0.2})", "r.json: /wave: unknown wave 'sqare'"},
      {R"({"frequency":440,"duration":0.2})", "r.json: /wave: missing wave"},
      {R"({"wave":"sine","duration":0.2})", "r.json: /frequency: missing frequency"},
      {R"({"wave":"sine","frequency":440})", "r.json: /duration: a tone needs a duration"},
      {R"({"wave":"sine","frequency":0,"duration":0.2})", "r.json: /frequency: must lie in [1, 20000]"},
      {R"({"wave":"sine","frequency":[440,"high"],"duration":0.2})", "r.json: /frequency/1: expected a number"},
      {R"({"wave":"sine","frequency":440,"duration":90})", "r.json: /duration: must lie in [0.001, 60]"},
      {R"({"wave":"sine","frequency":440,"duration":0.2,"pitch":3})", "r.json: /pitch: unknown key"},
      {R"({"wave":"sine","frequency":440,"duration":0.2,"envelope":{"sustain":2}})",
       "r.json: /envelope/sustain: must lie in [0, 1]"},
      {R"({"wave":"sine","frequency":440,"duration":0.2,"envelope":{"hold":1}})", "r.json: /envelope/hold: unknown key"},
      {R"({"wave":"sine","frequency":440,"duration":0.2,"volume":0})", "r.json: /volume: must lie in [0.01, 1]"},
      {R"({"wave":"sine","frequency":440,"duration":0.2,"filter":{"type":"bandpass"}})",
       "r.json: /filter/type: expected lowpass or highpass"},
      {R"({"wave":"sine","frequency":440,"duration":0.2,"arpeggio":{"semitones":[]}})",
       "r.json: /arpeggio/semitones: expected a list"},
      {R"({"wave":"sine","melody":"C5 H5","step":0.1})", "r.json: /melody: 'H5' is not a note"},
      {R"({"wave":"sine","melody":"C5 x","step":0.1})",
       "r.json: /melody: 'x' plays the layer's frequency, which is not given"},
      {R"({"wave":"sine","melody":[3],"step":0.1})", "r.json: /melody/0: expected a string of notes"},
      {R"({"wave":"sine","melody":"- - -","step":0.1})", "r.json: /: the sound has no length"},
      {R"({"wave":"sine","melody":"C5","duration":1})",
       "r.json: /duration: a melody takes its length from its notes and step"},
      {R"({"wave":"sine","melody":"C5 . . .","step":10,"repeat":100})",
       "r.json: /: the sound would last over 60 seconds"},
      {R"({"wave":"sine","frequency":440,"duration":0.2,"volume":1,"envelope":{"sustain":0,"attack":0,"decay":0,"release":0}})",
       "r.json: /: the recipe renders silence"},
      {R"({"layers":[]})", "r.json: /layers: expected a list of at least one layer"},
      {R"({"layers":[{"wave":"sine","frequency":440,"duration":0.2}],"tempo":120})", "r.json: /tempo: unknown key"},
      {R"({"layers":[{"wave":"sine","frequency":440,"duration":0.2},{"wave":"saw","duration":0.2}]})",
       "r.json: /layers/1/frequency: missing frequency"},
      {R"({"layers":[{"wave":"sine","frequency":440,"duration":0.2}],"sampleRate":100})",
       "r.json: /sampleRate: must lie in [8000, 48000]"},
      {R"({"layers":[{"wave":"sine","frequency":440,"duration":0.2}],"loop":"yes"})",
       "r.json: /loop: expected true or false"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromRecipe(c.json, "x", "r.json", &error)) << c.json;
    // rfind with position 0 can match only at the start, so this is a prefix test. It lets a
    // message go on after the expected part, as with details of a JSON syntax error.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.json << "\n got: " << error;
  }
}

TEST(AudioClipTest, ABrokenRecipeFileIsLoggedWithItsPath) {
  testing_support::TempDir dir;
  dir.Write("Sound/bad.sfx.json", R"({"wave":"sine","frequency":440,"duration":-1})");
  engine::Resources::SetRoots({dir.path()});
  // The capture has to exist before Load, because Load returns only a null clip and the reason
  // goes to the log.
  engine::LogCapture log;
  auto clip = engine::Resources::Load<AudioClip>("Sound/bad");
  engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
  EXPECT_FALSE(clip);
  EXPECT_TRUE(log.Contains((dir / "Sound/bad.sfx.json").string() + ": /duration: must lie in [0.001, 60]",
                           engine::LogLevel::Error));
}

TEST(AudioClipTest, MalformedJsonOfThePublicCorpusIsRefused) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::JsonTestSuiteDir())) {
    const std::string name = entry.path().filename().string();
    // In this corpus the prefix n_ marks texts a JSON parser must reject; files with other
    // prefixes may be valid and are skipped.
    if (name.rfind("n_", 0) != 0) continue;
    std::string text, error;
    ASSERT_TRUE(engine::Resources::ReadFile(entry.path(), text));
    EXPECT_FALSE(AudioClip::FromRecipe(text, "x", name, &error)) << name;
    EXPECT_EQ(error.rfind(name + ": ", 0), 0u) << name << " gave: " << error;
    ++files;
  }
  // Without this count a folder with no matching files would pass, as the loop would check
  // nothing.
  EXPECT_GT(files, 0) << "the corpus is missing";
}

}  // namespace

namespace {

// Nothing heard for the life of one test.
struct Unheard {
  // Tying the process-wide flag to a scope resets it even when a failing ASSERT leaves the test
  // early. The destructor sets false rather than the former value, so an inner guard would end an
  // outer one.
  Unheard() { AudioClip::SetUnheard(true); }
  ~Unheard() { AudioClip::SetUnheard(false); }
};

}  // namespace

TEST(AudioClipTest, UnheardRecipesKeepLengthAndErrorsAndRenderOnlyWhenRead) {
  for (const auto& e : std::filesystem::directory_iterator(engine::Resources::DefaultRoot() / "Sound")) {
    SCOPED_TRACE(e.path().string());
    std::string text, error;
    ASSERT_TRUE(engine::Resources::ReadFile(e.path(), text));
    // Made while the flag is off, as the reference for the quiet clip. The quiet pointer is
    // declared outside the inner block so that it outlives the guard.
    auto heard = AudioClip::FromRecipe(text, "x", e.path().string(), &error);
    std::shared_ptr<AudioClip> quiet;
    {
      Unheard u;
      quiet = AudioClip::FromRecipe(text, "x", e.path().string(), &error);
      ASSERT_TRUE(heard && quiet) << error;
      EXPECT_EQ(quiet->frames(), heard->frames());
      EXPECT_EQ(quiet->frequency(), heard->frequency());
      EXPECT_EQ(quiet->length(), heard->length());
      // Starting and stopping a voice must not read samples, since a read is what makes the clip
      // render.
      engine::VoiceHandle v = engine::Mixer::Instance().Start(quiet, 0, 1, false, false);
      engine::Mixer::Instance().Stop(v);
      EXPECT_FALSE(quiet->rendered()) << "a voice nobody hears needs no samples";
    }
    // This first call to samples() renders the clip, after the guard has gone, and the result must
    // match the reference exactly.
    EXPECT_EQ(quiet->samples(), heard->samples());
    EXPECT_TRUE(quiet->rendered());
  }
  // A broken file is refused at load all the same, with the same reason.
  Unheard u;
  for (const char* json : {R"({"wave":"sine","frequency":440,"duration":0.2,)", R"({"wave":"sqare","frequency":440})",
                           R"({"wave":"sine","melody":"- - -","step":0.1})"}) {
    std::string heardError, quietError;
    // The guard above has turned the flag on, so it is switched by hand around each call: off for
    // the reference error, on for the compared one. The guard's destructor still leaves it off at
    // the end.
    AudioClip::SetUnheard(false);
    EXPECT_FALSE(AudioClip::FromRecipe(json, "x", "r.json", &heardError));
    AudioClip::SetUnheard(true);
    EXPECT_FALSE(AudioClip::FromRecipe(json, "x", "r.json", &quietError));
    EXPECT_EQ(quietError, heardError);
  }
}
