#include "engine/platform/PlayerLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/core/Inspector.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpSystem.h"
#include "engine/render/DrawList.h"
#include "engine/core/Random.h"
#include "engine/platform/InputRecorder.h"
#include "engine/platform/InputScript.h"

namespace engine {

namespace {
// Past every transfer's own total time-out: a frame of a fixed clock never waits longer.
int ReplyWaitMs() { return static_cast<int>((HttpClient::settings().totalTimeoutSeconds + 5) * 1000); }
}  // namespace

int RunPlayer(const PlayerOptions& o, Platform& platform) {
  InputScript script;
  if (!o.script.empty()) {
    std::string error;
    if (!script.LoadFile(o.script, &error)) {
      Log::Error(error);
      return 1;
    }
  }
  if (script.cutOff())
    Log::Warning("the recording " + o.script + " was cut off; replaying the " +
                 std::to_string(script.frameSteps().size()) + " frames it holds");
  // A recorded session plays with its own seed and frame steps, and ends where it ended.
  if (script.seed()) Random::InitState(*script.seed());
  const std::vector<float>& replaySteps = script.frameSteps();
  const bool replay = !replaySteps.empty();
  // The service's replies come from the recording, in the frames they came in then.
  HttpSystem::AnswerFromRecording(replay && script.repliesRecorded());
  InputRecorder recorder;
  if (!o.record.empty()) {
    std::string error;
    if (!recorder.Open(o.record, Random::seed(), !platform.headless(), &error)) {
      Log::Error(error);
      return 1;
    }
    // Seeded here, as the replay will be, so both draw the same numbers from the scene load on.
    Random::InitState(Random::seed());
  }
  World& world = World::Current();
  // A headless run shows nothing, so nothing needs the frame's draw list.
  world.GetSystem<DrawListSystem>().collect = !platform.headless();
  if (!world.LoadSceneNow(o.startScene)) return 1;

  auto dumps = o.dumps;
  std::stable_sort(dumps.begin(), dumps.end(), [](auto& a, auto& b) { return a.first < b.first; });
  size_t nextDump = 0;
  bool shotTaken = o.screenshot.empty();
  int code = 0;
  double last = platform.Now();
  // A headless run that nothing stops would otherwise spin a core flat out: it keeps to real
  // time instead, one fixed step per frame time, so its game stays the same frame by frame.
  const bool paced = platform.headless() && o.frames < 0 && o.seconds < 0 && o.screenshot.empty() && !replay;
  const auto pacedStart = std::chrono::steady_clock::now();
  // A fixed clock races ahead of real time while a service answers in real time, so a loaded
  // machine would see its replies frames later. Such a frame waits until the transfers out have
  // their replies (or have failed by their own time-outs): each reply lands in the frame after
  // its request however long the service took.
  const bool fixedClock = !replay && !paced && (platform.headless() || !o.screenshot.empty());
  // A screenshot run draws only its last half second (time for text and textures drawn on
  // first use to settle): nobody sees the frames before, and drawing each one in software was
  // most of such a run's cost.
  const double drawFrom = o.screenshot.empty() || replay ? -1.0 : o.screenshotAt - 0.5;
  for (int frame = 0;; ++frame) {
    if (o.frames >= 0 && frame >= o.frames) break;
    if (o.seconds >= 0 && Time::timeAsDouble >= o.seconds - 1e-9) break;
    if (replay && static_cast<size_t>(frame) >= replaySteps.size()) break;
    recorder.SetTime(Time::timeAsDouble);
    if (!platform.PumpEvents()) break;
    if (replay)
      script.FeedFrame(static_cast<size_t>(frame));
    else
      script.Feed(Time::timeAsDouble);
    float dt = o.dt;
    if (replay) {
      dt = replaySteps[static_cast<size_t>(frame)];
      if (!platform.headless()) platform.Sleep(dt);  // a window replays at the recorded pace
    } else if (!platform.headless() && o.screenshot.empty()) {
      // A window runs on the real clock, capped at the target frame rate. Screenshots and
      // headless runs step a fixed clock, so that game time S is the same frame every run.
      int fps = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
      double now = platform.Now();
      double wait = 1.0 / fps - (now - last);
      if (wait > 0) platform.Sleep(wait);
      now = platform.Now();
      dt = static_cast<float>(std::min(now - last, 0.1));
      last = now;
    }
    if (paced)
      std::this_thread::sleep_until(pacedStart + std::chrono::duration<double>(static_cast<double>(frame) * o.dt));
    if (fixedClock && HttpClient::inFlight() > 0) HttpClient::WaitForReplies(ReplyWaitMs());
    recorder.Frame(dt);
    world.Step(dt);
    if (Time::timeAsDouble >= drawFrom) platform.Present();
    while (nextDump < dumps.size() && Time::timeAsDouble >= dumps[nextDump].first - 1e-9) {
      if (!Inspector::WriteScene(dumps[nextDump].second)) code = 1;
      ++nextDump;
    }
    if (!shotTaken && Time::timeAsDouble >= o.screenshotAt - 1e-9) {
      shotTaken = true;
      if (!platform.Screenshot(o.screenshot)) code = 1;
      break;
    }
  }
  if (!shotTaken) {
    char when[96];
    std::snprintf(when, sizeof when, "the run ended at %.2f s of game time, before --at %.2f", Time::timeAsDouble,
                  o.screenshotAt);
    Log::Error(std::string(when) + ": no screenshot written to " + o.screenshot);
    code = 1;
  }
  // Dumps asked for beyond the end of the run are written at the end.
  for (; nextDump < dumps.size(); ++nextDump)
    if (!Inspector::WriteScene(dumps[nextDump].second)) code = 1;
  if (!recorder.Close()) {
    Log::Error("cannot write the recording " + o.record);
    code = 1;
  }
  HttpSystem::AnswerFromRecording(false);
  return code;
}

}  // namespace engine
