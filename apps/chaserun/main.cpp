// chaserun: the game. Opens a window when a display is present, runs headless otherwise.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerLoop.h"
#include "engine/render/DrawList.h"
#include "engine/platform/Device.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "src/core/EventLog.h"
#include "src/game/Bot.h"
#include "src/services/AdPacing.h"
#include "src/services/Sdk.h"
#include "src/services/TestAdNetwork.h"

namespace fs = std::filesystem;

static fs::path DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "chaserun";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/chaserun";
  return fs::path(".chaserun");
}

static const char* kUsage =
    "usage: chaserun [--headless] [--data-dir D] [--resources D]... [--seed N] [--dt S] "
    "[--frames N | --seconds S] [--script F] [--bot] [--play-levels A-B] [--events F|-] [--log F|-] [--offline] [--screenshot F --at S] "
    "[--dump S:F]... "
    "[--ads ready|unready|N%] [--ad-answer auto|display|close|reward|failure|never] [--grant-rewards]";

// --play-levels: boots the game and steps it until the bot has played every level asked for
// (or a --frames / --seconds limit ends it first), printing one JSON line per level.
static int PlayLevels(const engine::PlayerOptions& o, engine::Platform& platform, Bot& bot) {
  engine::World& world = engine::World::Current();
  world.GetSystem<engine::DrawListSystem>().collect = !platform.headless();
  if (!world.LoadSceneNow(o.startScene)) return 1;
  bot.onResult = [](const Bot::LevelResult& r) { std::cout << Bot::ToJson(r) << std::endl; };
  for (int frame = 0; !bot.finished(); ++frame) {
    if (o.frames >= 0 && frame >= o.frames) break;
    if (o.seconds >= 0 && engine::Time::timeAsDouble >= o.seconds - 1e-9) break;
    if (!platform.PumpEvents()) break;
    world.Step(o.dt);
    platform.Present();
  }
  return bot.finished() ? 0 : 1;
}

int main(int argc, char** argv) {
  CLI::App app{"chaserun"};
  bool headless = false;
  std::string dataDir, logFile, script;
  std::vector<std::string> overlays, dumpSpecs;
  uint64_t seed = 0;
  bool seedGiven = false;
  engine::PlayerOptions opts;
  app.add_flag("--headless", headless, "run without a window");
  app.add_option("--data-dir", dataDir, "folder of the saved data");
  app.add_option("--resources", overlays, "content root searched before resources/ (repeatable)");
  app.add_option_function<uint64_t>("--seed", [&](uint64_t s) { seed = s; seedGiven = true; }, "random seed");
  app.add_option("--dt", opts.dt, "frame step of a headless run, in seconds")->check(CLI::Range(0.0001, 1.0));
  auto* frames = app.add_option("--frames", opts.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
  auto* seconds = app.add_option("--seconds", opts.seconds, "stop after S seconds of game time")->check(CLI::NonNegativeNumber);
  frames->excludes(seconds);
  auto* scriptOpt = app.add_option("--script", opts.script, "timed input, a JSON list");
  bool useBot = false;
  std::string playLevels;
  app.add_flag("--bot", useBot, "the bot plays: starts runs, steers, taps the gauge, leaves the result screens");
  auto* playOpt = app.add_option("--play-levels", playLevels,
                                 "the bot plays each level id of A..B once and prints one JSON line per level");
  app.add_option("--log", logFile, "also write the log to F (- for standard output)");
  app.add_option("--dump", dumpSpecs, "at game time S write the scene tree as JSON to F (S:F, repeatable)");
  std::string eventsFile, adsMode, adAnswer;
  auto* shot = app.add_option("--screenshot", opts.screenshot, "write a PNG of the frame at game time --at and exit");
  auto* at = app.add_option("--at", opts.screenshotAt, "game time of the screenshot")->check(CLI::NonNegativeNumber);
  shot->needs(at);
  at->needs(shot);
  playOpt->excludes(scriptOpt)->excludes(shot);
  bool offline = false, grantRewards = false;
  app.add_option("--events", eventsFile, "one JSON line per bus event fired, to F (- for standard output)");
  app.add_flag("--offline", offline, "behave as if the network were down");
  app.add_option("--ads", adsMode, "test ads: ready (always filled), unready (never filled) or a fill rate N%");
  app.add_option("--ad-answer", adAnswer, "how test ads answer when shown");
  app.add_flag("--grant-rewards", grantRewards, "development: rewarded offers pay without a video");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "chaserun: " << e.what() << "\n" << kUsage << "\n";
    return 2;
  }
  int firstLevel = 0, lastLevel = 0;
  const bool play = playOpt->count() > 0;
  if (play && !Bot::ParseRange(playLevels, firstLevel, lastLevel)) {
    std::cerr << "chaserun: --play-levels expects A-B with 1 <= A <= B, got " << playLevels << "\n" << kUsage << "\n";
    return 2;
  }
  if (play && !dumpSpecs.empty()) {
    std::cerr << "chaserun: --dump does not go with --play-levels\n" << kUsage << "\n";
    return 2;
  }
  for (const std::string& d : dumpSpecs) {
    size_t colon = d.find(':');
    char* end = nullptr;
    double at = colon == std::string::npos ? -1 : std::strtod(d.c_str(), &end);
    if (colon == std::string::npos || end != d.c_str() + colon || at < 0 || colon + 1 >= d.size()) {
      std::cerr << "chaserun: --dump expects S:F, got " << d << "\n" << kUsage << "\n";
      return 2;
    }
    opts.dumps.emplace_back(at, d.substr(colon + 1));
  }

  TestAdSettings ads;
  if (!adsMode.empty()) {
    if (adsMode == "ready") {
      ads.forceReady = true;
    } else if (adsMode == "unready") {
      ads.forceNotReady = true;
    } else if (adsMode.size() > 1 && adsMode.back() == '%' &&
               adsMode.find_first_not_of("0123456789") == adsMode.size() - 1 && adsMode.size() <= 4) {
      ads.fillRate = std::min(100, std::stoi(adsMode)) / 100.0f;
    } else {
      std::cerr << "chaserun: --ads expects ready, unready or N%, got " << adsMode << "\n" << kUsage << "\n";
      return 2;
    }
  }
  if (!adAnswer.empty() && !TestAdSettings::ParseAnswer(adAnswer, ads.answer)) {
    std::cerr << "chaserun: unknown --ad-answer " << adAnswer << "\n" << kUsage << "\n";
    return 2;
  }
  if (!eventsFile.empty() && !EventLog::Open(eventsFile)) {
    std::cerr << "chaserun: cannot write the event log " << eventsFile << "\n";
    return 2;
  }
  if (!logFile.empty() && !engine::Log::SetFile(logFile)) {
    std::cerr << "chaserun: cannot open the log file " << logFile << "\n";
    return 2;
  }
  if (seedGiven) engine::Random::InitState(seed);

  std::vector<fs::path> roots;
  for (const std::string& o : overlays) {
    if (!fs::is_directory(o)) {
      std::cerr << "chaserun: --resources " << o << " is not a folder\n" << kUsage << "\n";
      return 2;
    }
    roots.emplace_back(o);
  }
  roots.push_back(engine::Resources::DefaultRoot());
  engine::Resources::SetRoots(roots);
  // A balance run without a data folder plays on fresh data (no upgrades) and leaves the
  // player's own saved game alone.
  fs::path scratch;
  if (play && dataDir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "chaserun-play-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::cerr << "chaserun: cannot make a scratch data folder\n";
      return 1;
    }
    scratch = tmpl;
    dataDir = tmpl;
  }
  fs::path data = dataDir.empty() ? DefaultDataDir() : fs::path(dataDir);
  engine::StoredSettings::Open(data);
  Sdks::Configure(data.string());
  engine::Device::SetOffline(offline);
  VideoADPlayMgr::GrantRewardsWithoutVideo = grantRewards;

  // A window when a display is present (or a screenshot is asked for), headless otherwise.
  std::unique_ptr<engine::Platform> platform;
  bool wantWindow = !headless && !play && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
  if (wantWindow || !opts.screenshot.empty()) {
    std::string error;
    platform = engine::CreateSdlPlatform(540, 960, headless, &error);
    if (!platform) {
      if (!opts.screenshot.empty()) {
        std::cerr << "chaserun: a screenshot needs a display: " << error << "\n";
        return 1;
      }
      engine::Log::Info("no window (" + error + "); running headless");
    }
  }
  if (!platform) {
    if (!headless && !wantWindow) engine::Log::Info("no display: running headless (Ctrl-C stops)");
    platform = std::make_unique<engine::NullPlatform>();
  }
  engine::Application::isHeadless = platform->headless();
  TestAdSettings adsUsed = ads;
  adsUsed.interactive = !platform->headless() && adAnswer.empty();
  AdNetwork::Set(std::make_unique<TestAdNetwork>(adsUsed));
  int code;
  {
    engine::World world;
    Bot* bot = useBot || play ? Bot::Create() : nullptr;
    if (bot && play) {
      bot->PlayLevels(firstLevel, lastLevel);
      code = PlayLevels(opts, *platform, *bot);
    } else {
      code = engine::RunPlayer(opts, *platform);
    }
  }
  engine::StoredSettings::Close();
  EventLog::Close();
  engine::Log::SetFile("");
  if (!scratch.empty()) {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }
  return code;
}
