// A session recorded with --record replays with --script: the same bus events, frame for frame.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "tests/common/Programs.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/platform/XvfbDisplay.h"

namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A player's mouse in the private X display: XTest's fake events, loaded at run time so that the
// tests link no X library (nor take in its header's macros).
class FakeMouse {
 public:
  FakeMouse() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return;
    load(x11, "XOpenDisplay", open);
    load(x11, "XCloseDisplay", close);
    load(x11, "XSync", sync);
    load(x11, "XDefaultRootWindow", rootOf);
    load(x11, "XQueryTree", tree);
    load(x11, "XGetGeometry", geometry);
    load(x11, "XFree", release);
    load(xtst, "XTestFakeMotionEvent", motion);
    load(xtst, "XTestFakeButtonEvent", button);
    if (open && close && sync && rootOf && tree && geometry && release && motion && button) m_display = open(nullptr);
  }
  ~FakeMouse() {
    if (m_display) close(m_display);
  }
  bool ok() const { return m_display != nullptr; }

  // The top left corner of the game's 540x960 window.
  bool FindWindow() {
    XId root = rootOf(m_display), parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!tree(m_display, root, &root, &parent, &children, &n)) return false;
    bool found = false;
    for (unsigned i = 0; i < n && !found; ++i) {
      XId r = 0;
      int x = 0, y = 0;
      unsigned w = 0, h = 0, border = 0, depth = 0;
      if (geometry(m_display, children[i], &r, &x, &y, &w, &h, &border, &depth) && w == 540 && h == 960) {
        m_x = x;
        m_y = y;
        found = true;
      }
    }
    if (children) release(children);
    return found;
  }
  // Game coordinates: x from the left, y from the bottom, as the UI places things.
  void MoveTo(float x, float y) {
    motion(m_display, -1, m_x + static_cast<int>(x), m_y + 960 - static_cast<int>(y), 0);
    sync(m_display, 0);
    Pause();
  }
  void Press(bool down) {
    button(m_display, 1, down ? 1 : 0, 0);
    sync(m_display, 0);
    Pause();
  }
  void Tap(float x, float y) {
    MoveTo(x, y);
    Press(true);
    Press(false);
  }
  void Drag(float x0, float y0, float x1, float y1) {
    MoveTo(x0, y0);
    Press(true);
    for (int i = 1; i <= 6; ++i) MoveTo(x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6);
    Press(false);
  }

 private:
  using XId = unsigned long;
  template <class F>
  static void load(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
  }
  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }
  void* (*open)(const char*) = nullptr;
  int (*close)(void*) = nullptr;
  int (*sync)(void*, int) = nullptr;
  XId (*rootOf)(void*) = nullptr;
  int (*tree)(void*, XId, XId*, XId*, XId**, unsigned*) = nullptr;
  int (*geometry)(void*, XId, XId*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*) = nullptr;
  int (*release)(void*) = nullptr;
  int (*motion)(void*, int, int, int, unsigned long) = nullptr;
  int (*button)(void*, unsigned, int, unsigned long) = nullptr;
  void* m_display = nullptr;
  int m_x = 0, m_y = 0;
};

// What a recording written so far says: the game time of its last frame, and the longest
// stretch of frames (in seconds of their steps) over which game time stood still.
struct RecordingSoFar {
  double time = 0, stillSeconds = 0;
  explicit RecordingSoFar(const std::filesystem::path& file) {
    std::ifstream in(file);
    double still = 0;
    bool first = true;
    for (std::string line; std::getline(in, line);) {
      if (line.find("\"dt\"") == std::string::npos) continue;
      if (line.back() == ',') line.pop_back();
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_object()) continue;
      double at = j.value("at", 0.0);
      still = !first && at == time ? still + j.value("dt", 0.0) : 0;
      stillSeconds = std::max(stillSeconds, still);
      time = at;
      first = false;
    }
  }
};

struct RecordReplay : ::testing::Test {
  void SetUp() override {
    if (!testing_support::HaveBuildDir()) GTEST_SKIP() << "CHASERUN_BUILD_DIR is not set";
  }
  testing_support::ProgramRun Chaserun(const std::string& args) {
    return testing_support::RunBuilt("chaserun", "--headless --no-nft " + args, testing_support::Stream::Err);
  }
  std::string Path(const char* name) const { return "'" + (dir / name).string() + "'"; }
  testing_support::TempDir dir;
};

// The session starts the game and presses, drags and steers by pointer and keys. It is recorded
// with its own seed and frame step; the replay is asked for another seed and step, which the
// recording overrides, on fresh data.
TEST_F(RecordReplay, AReplayFiresTheRecordedSessionsEventsFrameForFrame) {
  dir.Write("input.json", R"([
    {"at":1.0,"pointer":"down","x":270,"y":480},{"at":1.1,"pointer":"up"},
    {"at":2.0,"pointer":"down","x":270,"y":480},{"at":2.05,"pointer":"up"},
    {"at":3.0,"key":"left"},{"at":3.3,"key":"left","down":false},
    {"at":4.0,"pointer":"down","x":200,"y":400},{"at":4.2,"pointer":"move","x":350,"y":400},{"at":4.4,"pointer":"up"},
    {"at":5.0,"key":"right"},{"at":5.4,"key":"right","down":false},
    {"at":6.0,"pointer":"down","x":270,"y":700},{"at":6.5,"pointer":"move","x":100,"y":700},{"at":7.0,"pointer":"up"},
    {"at":7.5,"text":"hé"},
    {"at":8.0,"pointer":"down","x":270,"y":480},{"at":8.1,"pointer":"up"},
    {"at":9.0,"pointer":"down","x":270,"y":700},{"at":9.5,"pointer":"move","x":400,"y":700},{"at":10.0,"pointer":"up"},
    {"at":10.5,"key":"left"},{"at":11,"key":"left","down":false}])");
  testing_support::ProgramRun rec =
      Chaserun("--seed 7 --dt 0.02 --seconds 12 --script " + Path("input.json") + " --record " + Path("session.json") +
               " --events " + Path("recorded.jsonl") + " --data-dir " + Path("d1"));
  ASSERT_EQ(rec.code, 0) << rec.output;
  const std::string session = Slurp(dir / "session.json");
  EXPECT_NE(session.find(R"({"at":0,"seed":7})"), std::string::npos) << session.substr(0, 200);
  EXPECT_NE(session.find(R"("key":"left")"), std::string::npos);
  EXPECT_NE(session.find(R"("text":"hé")"), std::string::npos);

  testing_support::ProgramRun play = Chaserun("--seed 99 --dt 0.05 --script " + Path("session.json") + " --events " +
                                              Path("replayed.jsonl") + " --data-dir " + Path("d2"));
  ASSERT_EQ(play.code, 0) << play.output;
  const std::string recorded = Slurp(dir / "recorded.jsonl"), replayed = Slurp(dir / "replayed.jsonl");
  EXPECT_NE(recorded.find("\"GameStart\""), std::string::npos) << recorded;
  EXPECT_EQ(recorded, replayed);

  // Recording the replay gives the recording back: nothing is lost or added on the way round.
  testing_support::ProgramRun again =
      Chaserun("--script " + Path("session.json") + " --record " + Path("again.json") + " --data-dir " + Path("d3"));
  ASSERT_EQ(again.code, 0) << again.output;
  EXPECT_EQ(Slurp(dir / "again.json"), session);
}

// A session played in a real window, with the mouse: a tap on the speed upgrade opens a
// rewarded test ad (fresh data has no money for it), which in a window waits for the player's
// close, here after 6 s; then a drag starts the run. Replayed headless, it gives the same events: the recording
// says it came from a window, so the replay's ad waits for the recorded close as well, and the
// inputs arrive in their frames although game time stood still behind the ad.
TEST_F(RecordReplay, AWindowedSessionWithAnAdReplaysHeadlessWithTheSameEvents) {
  auto& display = testing_support::XvfbDisplay::Shared();
  if (!display.ok()) GTEST_SKIP() << display.error();
  FakeMouse mouse;
  if (!mouse.ok()) GTEST_SKIP() << "no XTest library here";
  // The window's GL driver keeps memory for the life of the process, which is not ours.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanBefore = asan ? asan : "";
  setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
  testing_support::ProgramRun rec;
  std::thread game([&] {
    rec = testing_support::RunBuilt("chaserun",
                                    "--no-nft --seconds 9 --record " + Path("session.json") + " --events " +
                                        Path("recorded.jsonl") + " --data-dir " + Path("d1"),
                                    testing_support::Stream::Err);
  });
  // Waits on the game's own clock, read from the recording it is writing.
  auto waitFor = [&](const char* what, auto done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!done(RecordingSoFar(dir / "session.json"))) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the windowed game never got to " << what;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  };
  bool played = waitFor("2 s of game time", [](const RecordingSoFar& r) { return r.time >= 2.0; }) && mouse.FindWindow();
  if (played) {
    mouse.Tap(90, 150);  // the speed upgrade's video button
    // Longer than a headless ad would stay up by itself: only the recorded close may end it.
    played = waitFor("6 s of the ad", [](const RecordingSoFar& r) { return r.stillSeconds >= 6; });
  }
  if (played) {
    mouse.Tap(487.5f, 907.5f);  // the ad's close button
    double closedAt = RecordingSoFar(dir / "session.json").time;
    played = waitFor("the end of the ad", [closedAt](const RecordingSoFar& r) { return r.time > closedAt + 0.5; });
  }
  if (played) mouse.Drag(270, 700, 120, 690);  // a press on the road starts the run
  game.join();
  if (asan)
    setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
  ASSERT_TRUE(played);
  ASSERT_EQ(rec.code, 0) << rec.output;
  const std::string session = Slurp(dir / "session.json");
  EXPECT_NE(session.find(R"("window":true)"), std::string::npos) << session.substr(0, 200);

  testing_support::ProgramRun play =
      Chaserun("--script " + Path("session.json") + " --events " + Path("replayed.jsonl") + " --data-dir " + Path("d2"));
  ASSERT_EQ(play.code, 0) << play.output;
  const std::string recorded = Slurp(dir / "recorded.jsonl"), replayed = Slurp(dir / "replayed.jsonl");
  EXPECT_NE(recorded.find("\"GameStart\""), std::string::npos) << recorded;
  EXPECT_EQ(recorded, replayed);
}

TEST_F(RecordReplay, ARecordingThatCannotBeWrittenFailsTheRun) {
  testing_support::ProgramRun run =
      Chaserun("--frames 5 --record /nonexistent/chaserun/session.json --data-dir " + Path("d"));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("cannot write the recording /nonexistent/chaserun/session.json"), std::string::npos)
      << run.output;
}

}  // namespace
