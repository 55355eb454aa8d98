/*
 * Runs the player loop on a headless platform and checks where it stops, what it dumps, which
 * frame an input lands in and which exit code comes back; then tests the input script parser and
 * the recorder's masking of replies on their own. A loop test fills in the options, calls
 * RunPlayer and reads the outcome from engine-wide state, from files in a temporary folder and
 * from a probe component in the scene. Resource roots, the probe's frame list and the tap handler
 * are static, so tests have to reset them.
 */
#include "engine/platform/PlayerLoop.h"

#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/InputRecorder.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/null/NullPlatform.h"
#include "tests/common/TestWorld.h"

namespace {

using json = nlohmann::json;

// Moves its "Mover" child along +x at `speed` units per second of game time and notes the
// frames at which the pointer went down.
class CorePlayerProbe : public engine::Component {
  ENGINE_COMPONENT(CorePlayerProbe)
 public:
  float speed = 1;
  // Static because the component is made when the scene loads and the tests hold no pointer to it.
  // It outlives a test, so the fixture's constructor clears it.
  static inline std::vector<int> pressedFrames;
  void Update() override {
    engine::Transform* mover = transform().Find("Mover");
    mover->Translate({speed * engine::Time::deltaTime, 0, 0});
    // frameCount is already 1 during the first Update, so the numbers noted here count from 1: a
    // press scripted for 0.1 s is noted as 7, since frame 7 starts at 6/60 s.
    if (engine::Input::GetMouseButtonDown(0)) pressedFrames.push_back(engine::Time::frameCount);
  }
};
// Listing speed here lets scene data set it. At the default of 1 the mover would reach 0.5 after
// 30 frames, not the 1.5 that the tests expect.
ENGINE_REGISTER_COMPONENT(CorePlayerProbe, engine::Component) { fields.Add("speed", &CorePlayerProbe::speed); }

struct PlayerLoopTest : ::testing::Test {
  PlayerLoopTest() {
    engine::Resources::SetRoots({testing_support::ProjectRoot() / "tests/fixtures/core"});
    CorePlayerProbe::pressedFrames.clear();
    options.startScene = "Scenes/Player";
  }
  // The roots are engine-wide: left as they are, later tests in the same process would look for
  // their resources in the fixtures folder.
  ~PlayerLoopTest() override { engine::Resources::SetRoots({engine::Resources::DefaultRoot()}); }
  json ReadJson(const std::string& name) {
    std::string text;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions that return
    // void. An unreadable file records a failure and the parse still runs; a parse error then
    // gives a discarded value instead of an exception.
    EXPECT_TRUE(engine::Resources::ReadFile(dir / name, text)) << name;
    return json::parse(text, nullptr, false);
  }
  static const json* ByPath(const json& doc, const std::string& path) {
    for (const json& o : doc["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  engine::World world;
  engine::NullPlatform platform;
  engine::PlayerOptions options;
  testing_support::TempDir dir;
};

TEST_F(PlayerLoopTest, RunsTheStartSceneForTheGivenNumberOfFrames) {
  options.frames = 30;
  EXPECT_EQ(engine::RunPlayer(options, platform), 0);
  EXPECT_EQ(engine::Time::frameCount, 30);
  EXPECT_EQ(platform.framesPresented(), 30);
  engine::GameObject* mover = engine::GameObject::Find("Game/Mover");
  ASSERT_NE(mover, nullptr);
  EXPECT_NEAR(mover->transform().position().x, 1.5f, 1e-4f);  // 3 units/s for half a second
}

// A headless platform that ends the run after a number of frames, as closing a window would.
struct ClosingPlatform : engine::NullPlatform {
  int left;
  explicit ClosingPlatform(int frames) : left(frames) {}
  // The test comes before the decrement, so a start value of 31 gives true 31 times and false on
  // the 32nd call.
  bool PumpEvents() override { return left-- > 0; }
};

// With no limit a headless run keeps to real time instead of spinning a core.
TEST_F(PlayerLoopTest, AHeadlessRunWithNoStopConditionKeepsToRealTime) {
  using Clock = std::chrono::steady_clock;
  ClosingPlatform closing(31);  // frames 0..30: 30 frame times after the first
  auto t0 = Clock::now();
  EXPECT_EQ(engine::RunPlayer(options, closing), 0);
  double paced = std::chrono::duration<double>(Clock::now() - t0).count();
  EXPECT_EQ(engine::Time::frameCount, 31);
  // Thirty gaps of 1/60 s make 0.5 s, less 10 ms of slack. There is no upper bound, since a busy
  // machine may take longer.
  EXPECT_GE(paced, 30 / 60.0 - 0.01);
  // Game time is still the fixed step's, frame by frame.
  EXPECT_NEAR(engine::Time::timeAsDouble, 31 / 60.0, 1e-6);
}

TEST_F(PlayerLoopTest, DumpsTheSceneAtTheAskedTimesAndLateOnesAtTheEnd) {
  options.seconds = 1.0;
  // Listed out of time order: the dump at 0.5 s must not wait for the one at 2.0 s, which lies
  // beyond the 1 s run and is written at its end.
  options.dumps = {{2.0, (dir / "late.json").string()}, {0.5, (dir / "half.json").string()}};
  EXPECT_EQ(engine::RunPlayer(options, platform), 0);
  EXPECT_EQ(engine::Time::frameCount, 60);
  json half = ReadJson("half.json");
  ASSERT_FALSE(half.is_discarded());
  // 0.5 s is 30 frames of 1/60 s, and 3 units/s over that time gives x = 1.5. The probe leaves y
  // and z as the scene has them.
  EXPECT_EQ(half["frame"], 30);
  const json* mover = ByPath(half, "Game/Mover");
  ASSERT_NE(mover, nullptr);
  EXPECT_NEAR((*mover)["position"][0].get<float>(), 1.5f, 1e-3f);
  EXPECT_NEAR((*mover)["position"][1].get<float>(), 1.0f, 1e-5f);
  EXPECT_NEAR((*mover)["position"][2].get<float>(), 5.0f, 1e-5f);
  json late = ReadJson("late.json");
  EXPECT_EQ(late["frame"], 60);
}

TEST_F(PlayerLoopTest, ScriptedInputArrivesOnTheFrameOfItsTime) {
  dir.Write("input.json", R"([{"at":0.5,"pointer":"down","x":10,"y":20},{"at":0.1,"pointer":"down","x":1,"y":2},
                              {"at":0.2,"pointer":"up"}])");
  options.script = (dir / "input.json").string();
  options.frames = 40;
  EXPECT_EQ(engine::RunPlayer(options, platform), 0);
  // Fed before the frame whose start time has reached the step's time.
  EXPECT_EQ(CorePlayerProbe::pressedFrames, (std::vector<int>{7, 31}));
  EXPECT_TRUE(engine::Input::mousePosition() == engine::Vector3(10, 20, 0));
}

// Game time stands still behind a full-screen ad, so a recording's inputs keep their frame:
// here all of them came at game time 0, in frames 1 and 3.
TEST_F(PlayerLoopTest, ARecordingsInputsArriveInTheFrameTheyWereRecordedIn) {
  // Each dt line stands for one frame, and the inputs after it belong to the next. The first press
  // follows one dt line and is noted as 2, the second follows three and is noted as 4; the comment
  // above counts the same frames from 0. No frame limit is set, so the run ends with the fourth dt
  // line.
  dir.Write("session.json", R"([
{"at":0,"seed":5},
{"at":0,"dt":0.1},
{"at":0,"pointer":"down","x":1,"y":2},
{"at":0,"dt":0.1},
{"at":0,"pointer":"up","x":1,"y":2},
{"at":0,"dt":0.1},
{"at":0,"pointer":"down","x":3,"y":4},
{"at":0,"dt":0.1}
])");
  options.script = (dir / "session.json").string();
  EXPECT_EQ(engine::RunPlayer(options, platform), 0);
  EXPECT_EQ(platform.framesPresented(), 4);
  EXPECT_EQ(CorePlayerProbe::pressedFrames, (std::vector<int>{2, 4}));
}

// Three runs share one platform, and each has to fail before its first frame, so the count of
// presented frames is still 0 at the end.
TEST_F(PlayerLoopTest, MissingSceneOrBadScriptEndsTheRunWithAnError) {
  engine::LogCapture log;
  options.startScene = "Scenes/Nowhere";
  EXPECT_EQ(engine::RunPlayer(options, platform), 1);
  EXPECT_TRUE(log.Mentions("scene not found: Scenes/Nowhere (asked by "));
  options.startScene = "Scenes/Player";
  dir.Write("bad.json", R"([{"pointer":"down"}])");
  options.script = (dir / "bad.json").string();
  EXPECT_EQ(engine::RunPlayer(options, platform), 1);
  EXPECT_TRUE(log.Contains("script step 0: needs \"at\": seconds of game time"));
  options.script = (dir / "absent.json").string();
  EXPECT_EQ(engine::RunPlayer(options, platform), 1);
  EXPECT_EQ(platform.framesPresented(), 0);
}

TEST_F(PlayerLoopTest, UnwritableDumpGivesAFailingExitCode) {
  options.frames = 2;
  options.dumps = {{0.0, (dir / "missing/dir/x.json").string()}};
  EXPECT_EQ(engine::RunPlayer(options, platform), 1);
}

TEST(InputScriptTest, MalformedScriptsAreRefusedNamingTheStep) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Steps are numbered from 0, so a bad second step is reported as step 1. Values of the wrong
  // JSON type are refused, not converted: "1" does not pass for 1.
  const Case cases[] = {
      {"", "script: expected a JSON list of steps"},
      {"{\"at\":1}", "script: expected a JSON list of steps"},
      {"[1", "script: expected a JSON list of steps"},
      {"[3]", "script step 0: expected an object"},
      {R"([{"pointer":"down"}])", "script step 0: needs \"at\": seconds of game time"},
      {R"([{"at":"1","pointer":"down"}])", "script step 0: needs \"at\": seconds of game time"},
      {R"([{"at":-1,"pointer":"down"}])", "script step 0: needs \"at\": seconds of game time"},
      {R"([{"at":1,"pointer":"down"},{"at":2,"pointer":"hover"}])", "script step 1: pointer must be down, move or up"},
      {R"([{"at":1,"pointer":7}])", "script step 0: pointer must be down, move or up"},
      {R"([{"at":1,"pointer":"down","x":"10"}])", "script step 0: x and y must be numbers"},
      {R"([{"at":1,"key":"f13"}])", "script step 0: unknown key"},
      {R"([{"at":1,"key":3}])", "script step 0: unknown key"},
      {R"([{"at":1,"tap":["a"]}])", "script step 0: tap needs a UI path"},
      {R"([{"at":1}])", "script step 0: needs \"pointer\", \"key\", \"tap\", \"text\", \"dt\" or \"seed\""},
  };
  for (const Case& c : cases) {
    engine::InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.json, &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
  engine::InputScript script;
  std::string error;
  EXPECT_FALSE(script.LoadFile("/nonexistent/chaserun/script.json", &error));
  EXPECT_EQ(error, "the script: cannot read /nonexistent/chaserun/script.json");
}

// The recorder closes its list only at a clean end; a crash leaves the frames flushed so far,
// perhaps with half a line after them.
TEST(InputScriptTest, ARecordingCutOffByACrashReplaysTheFramesItHolds) {
  const std::string start =
      "[\n{\"at\":0,\"seed\":3,\"window\":true},\n{\"at\":0,\"dt\":0.02},\n"
      "{\"at\":0.02,\"pointer\":\"down\",\"x\":5,\"y\":6},\n{\"at\":0.02,\"dt\":0.02}";
  struct Case {
    std::string text;
    bool read, cutOff;
  };
  // Only the last line may be incomplete. A bad line in a closed list, or one with further lines
  // after it, is not what a crash leaves behind, and the whole text is refused.
  const Case cases[] = {
      {start, true, true},
      {start + ",\n", true, true},
      {start + ",\n{\"at\":0.04,\"poin", true, true},                                             // half a line
      {start + ",\n{\"at\":0.04,\"pointer\":\"up\",\"x\":5,\"y\":6}", true, true},                // its frame never ran
      {start + "\n]\n", true, false},                                                             // a clean end
      {"[\n{\"at\":0,\"seed\":3},\n{\"at\":0,\"dt\":0.02},\n{\"at\":0,\"x\"}\n]", false, false},  // closed
      {"[\n{\"at\":0,\"seed\":3},\n{\"at\",\n{\"at\":0,\"dt\":0.02}", false, false},              // broken inside
      {"[{\"at\":1,\"pointer\":\"down\"}", false, false},  // not a recording: refused as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::InputScript script;
    std::string error;
    ASSERT_EQ(script.Parse(c.text, &error), c.read) << error;
    if (!c.read) {
      EXPECT_EQ(error, "script: expected a JSON list of steps");
      continue;
    }
    EXPECT_EQ(script.cutOff(), c.cutOff);
    EXPECT_EQ(script.frameSteps(), (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(script.seed(), std::optional<uint64_t>(3));
    EXPECT_TRUE(script.recordedInWindow());
    // Frames count from 0 here, so 1 is the second and last one recorded, and its press is handed
    // over. Only the case with the "up" line keeps a step waiting, for a frame 2 that has no dt
    // line.
    script.FeedFrame(1);
    EXPECT_EQ(script.finished(), c.text.find("\"up\"") == std::string::npos);
  }
  engine::InputScript script;
  std::string error;
  EXPECT_FALSE(script.Parse("[\n{\"at\":0,\"seed\":3},\n{\"at\":0,\"d", &error));
  EXPECT_EQ(error, "script: the recording was cut off before its first frame");
}

TEST(InputScriptTest, EveryMalformedJsonOfTheTestSuiteIsRefused) {
  namespace fs = std::filesystem;
  int refused = 0;
  for (const auto& entry : fs::directory_iterator(testing_support::JsonTestSuiteDir())) {
    std::string name = entry.path().filename().string();
    // JSONTestSuite gives the prefix n_ to texts that a parser must reject; files with other
    // prefixes are passed over. rfind with position 0 can match only at the start of the name.
    if (name.rfind("n_", 0) != 0) continue;
    std::string text;
    ASSERT_TRUE(engine::Resources::ReadFile(entry.path(), text));
    engine::InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(text, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    ++refused;
  }
  // Keeps the test from passing on a folder that holds no such files.
  EXPECT_GT(refused, 0);
}

TEST(InputScriptTest, KeysAndTapsReachInputAndTheTapHandler) {
  engine::World world;
  // Static, so the handler needs no capture and holds no reference to a local of this test;
  // cleared because it keeps its contents if the test is repeated in one process.
  static std::vector<std::string> taps;
  taps.clear();
  engine::InputScript::SetTapHandler([](const std::string& path, float, float) {
    taps.push_back(path);
    return path != "Missing";
  });
  engine::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(R"([{"at":0,"key":"left"},{"at":0.5,"key":"left","down":false},
                               {"at":1,"tap":"MainUI/Game/Start"},{"at":1,"tap":"Missing"}])",
                           &error))
      << error;
  // Feed hands over the steps due by the given time, and the Step after it runs the frame in which
  // the key reads as just pressed. The release below works the same way.
  script.Feed(0);
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Left));
  EXPECT_TRUE(engine::Input::GetKey(engine::Key::Left));
  script.Feed(0.5);
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::Key::Left));
  EXPECT_FALSE(script.finished());
  engine::LogCapture log;
  script.Feed(1.0);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(taps, (std::vector<std::string>{"MainUI/Game/Start", "Missing"}));
  EXPECT_TRUE(log.Contains("script: cannot tap Missing"));
  engine::InputScript::SetTapHandler(nullptr);
}

// A recorded reply belongs to the frame of the "dt" line before it, even when an input queued
// for the next frame was written first; a body that is not text comes back from Base64.
TEST(InputScriptTest, ARecordingsRepliesKeepTheirFramesAndBodies) {
  // The length is given because a C string would end at the zero byte. The 6 bytes encode to the 8
  // characters iVBORwD/, without padding.
  const std::string bytes("\x89PNG\0\xff", 6);
  engine::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(R"([{"at":0,"seed":1},{"at":0,"replies":true},{"at":0,"dt":0.1},
      {"at":0,"pointer":"down","x":1,"y":2},{"at":0,"reply":"server:status","status":200,"body":"up"},
      {"at":0,"dt":0.1},{"at":0.1,"reply":"a.png","status":200,"body64":")" +
                               engine::InputScript::Base64(bytes) + R"("},
      {"at":0.1,"reply":"wallet:login","status":0,"error":"timed out"}])",
                           &error))
      << error;
  EXPECT_TRUE(script.repliesRecorded());
  EXPECT_EQ(engine::InputScript::FromBase64(engine::InputScript::Base64(bytes)), bytes);
  // In turn: a length that is no multiple of four, padding before a letter, nothing but padding,
  // and a character outside the alphabet.
  for (const char* bad : {"A", "AB=C", "====", "AB!="}) EXPECT_FALSE(engine::InputScript::FromBase64(bad)) << bad;
  struct Case {
    const char* json;
    const char* error;
  };
  for (const Case& c : {Case{R"([{"at":0,"reply":"x","status":200,"body":""}])", "a reply needs its word and a frame before it"},
                        Case{R"([{"at":0,"dt":0.1},{"at":0,"reply":"x","body":""}])", "a reply needs its status"},
                        Case{R"([{"at":0,"dt":0.1},{"at":0,"reply":"x","status":200}])",
                             "a reply needs \"body\", \"body64\" or \"error\""},
                        Case{R"([{"at":0,"dt":0.1},{"at":0,"reply":"x","status":200,"body64":"@@"}])", "body64 is not Base64"}}) {
    engine::InputScript broken;
    EXPECT_FALSE(broken.Parse(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Secrets in a recorded reply become stand-ins of their shape; everything else stays byte for byte.
TEST(InputScriptTest, RecordedRepliesKeepNoSecrets) {
  struct Case {
    const char* word;
    const char* body;
    const char* recorded;
  };
  // Replaced text keeps its shape: three words stay three words, and a token becomes "recorded-"
  // plus its key as spelled. In the tasks:list body "token" is a value and not a key, so that body
  // stays as it is, down to its spaces.
  const Case cases[] = {
      {"wallet:login", R"({"success":true,"data":{"token":"eyJ.abc","userId":7}})",
       R"({"success":true,"data":{"token":"recorded-token","userId":7}})"},
      {"wallet:register", R"({"data":{"words":"apple bread cider","Token":"t"}})",
       R"({"data":{"words":"recorded recorded recorded","Token":"recorded-Token"}})"},
      {"wallet:exportKey", R"({"success":true,"data":"0xdeadbeef"})", R"({"success":true,"data":"recorded-data"})"},
      {"tasks:list", R"({ "data" : [ {"type":"token"} ] })", R"({ "data" : [ {"type":"token"} ] })"},
      {"a.png", "not json", "not json"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::InputRecorder::WithStandIns(c.word, c.body), c.recorded) << c.body;
}

}  // namespace
