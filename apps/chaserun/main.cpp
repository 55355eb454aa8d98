// chaserun: the game. Opens a window when a display is present, runs headless otherwise.
// Options are read into a GameConfig, which RunGame runs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "src/game/Bot.h"
#include "src/game/GameBoot.h"
#include "src/game/tools/CommandLine.h"

namespace fs = std::filesystem;

// Turns the command line into a GameConfig and hands it to RunGame, whose result becomes the exit
// code. Options bound to a config field are filled while parsing. Those that need converting or a
// further check, such as the ads mode, the dumps, the level range and the content roots, first
// land in local strings and are handled afterwards. Each refusal returns before RunGame, so the
// game does not start from a half-checked configuration.
static const char* kUsage =
    "usage: chaserun [--headless] [--data-dir D] [--resources D]... [--seed N] [--dt S] "
    "[--frames N | --seconds S] [--script F] [--record F] [--bot] [--play-levels A-B] [--events F|-] [--log F|-] [--offline] [--screenshot F --at S] "
    "[--dump S:F]... "
    "[--ads ready|unready|N%] [--ad-answer auto|display|close|reward|failure|never] [--grant-rewards] [--no-nft]";

// "ready", "unready" or a fill rate "N%".
static bool ParseAds(const std::string& mode, TestAdSettings& ads) {
  if (mode == "ready") {
    ads.forceReady = true;
  } else if (mode == "unready") {
    ads.forceNotReady = true;
  } else if (mode.size() > 1 && mode.back() == '%' && mode.find_first_not_of("0123456789") == mode.size() - 1 &&
             mode.size() <= 4) {
    // The tests above leave one to three digits before the sign, so stoi can neither throw nor
    // overflow. 35% becomes 0.35, and 250% is capped to 100 and becomes 1.0.
    ads.fillRate = std::min(100, std::stoi(mode)) / 100.0f;
  } else {
    return false;
  }
  return true;
}

// "S:F": at game time S write the scene tree to F.
static bool ParseDump(const std::string& d, engine::PlayerOptions& opts) {
  // The first colon splits the text, so F may hold colons itself: 2.5:out/a.json gives time 2.5
  // and file out/a.json.
  size_t colon = d.find(':');
  char* end = nullptr;
  double at = colon == std::string::npos ? -1 : std::strtod(d.c_str(), &end);
  // strtod must stop exactly at the colon, which refuses 2x:F. Infinite, NaN and negative times
  // and an empty file name are refused too, and opts is left untouched.
  if (colon == std::string::npos || end != d.c_str() + colon || !std::isfinite(at) || at < 0 || colon + 1 >= d.size())
    return false;
  opts.dumps.emplace_back(at, d.substr(colon + 1));
  return true;
}

int main(int argc, char** argv) {
  GameConfig c;
  // An alias into c: options bound to opts write straight into the config that is passed on at the
  // end.
  engine::PlayerOptions& opts = c.player;
  CommandLine cl("chaserun", kUsage);
  CLI::App& app = cl.app;
  std::string dataDir, playLevels, adsMode, adAnswer;
  std::vector<std::string> overlays, dumpSpecs;
  app.add_flag("--headless", c.headless, "run without a window");
  app.add_option("--data-dir", dataDir, "folder of the saved data");
  app.add_option("--resources", overlays, "content root searched before resources/ (repeatable)");
  // The callback runs only when the option is given, so c.seed otherwise keeps its default.
  app.add_option_function<uint64_t>(
      "--seed", [&](uint64_t s) { c.seed = s; }, "random seed");
  app.add_option("--dt", opts.dt, "frame step of a headless run, in seconds")
      ->check(CommandLine::Finite)
      ->check(CLI::Range(0.0001, 1.0));
  auto* frames = app.add_option("--frames", opts.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
  auto* seconds = app.add_option("--seconds", opts.seconds, "stop after S seconds of game time")
                      ->check(CommandLine::Finite)
                      ->check(CLI::NonNegativeNumber);
  frames->excludes(seconds);
  auto* scriptOpt = app.add_option("--script", opts.script, "timed input, a JSON list");
  auto* recordOpt = app.add_option("--record", opts.record,
                                   "write the session's inputs, seed and frame steps to F, a script that replays it");
  app.add_flag("--bot", c.bot, "the bot plays: starts runs, steers, taps the gauge, leaves the result screens");
  auto* playOpt = app.add_option("--play-levels", playLevels,
                                 "the bot plays each level id of A..B once and prints one JSON line per level");
  app.add_option("--log", c.logFile, "also write the log to F (- for standard output)");
  app.add_option("--dump", dumpSpecs, "at game time S write the scene tree as JSON to F (S:F, repeatable)");
  auto* shot = app.add_option("--screenshot", opts.screenshot, "write a PNG of the frame at game time --at and exit");
  auto* at = app.add_option("--at", opts.screenshotAt, "game time of the screenshot")
                 ->check(CommandLine::Finite)
                 ->check(CLI::NonNegativeNumber);
  // needs works in one direction only, so it is stated both ways: --screenshot without --at is
  // refused, and so is --at alone.
  shot->needs(at);
  at->needs(shot);
  playOpt->excludes(scriptOpt)->excludes(shot)->excludes(recordOpt);
  app.add_option("--events", c.eventsFile, "one JSON line per bus event fired, to F (- for standard output)");
  app.add_flag("--offline", c.offline, "behave as if the network were down");
  app.add_option("--ads", adsMode, "test ads: ready (always filled), unready (never filled) or a fill rate N%");
  app.add_option("--ad-answer", adAnswer, "how test ads answer when shown");
  app.add_flag("--grant-rewards", c.grantRewards, "development: rewarded offers pay without a video");
  bool noNft = false;
  app.add_flag("--no-nft", noNft, "the runner alone: no NFT service check, no NFT screen");
  if (auto code = cl.Parse(argc, argv)) return *code;
  // The flag is negative and the field positive, hence the detour through a local that is inverted
  // once parsing has filled it.
  c.nft = !noNft;

  // Asks whether the option was given, not whether its text is empty, so an empty range still goes
  // through ParseRange.
  const bool play = playOpt->count() > 0;
  if (play && !Bot::ParseRange(playLevels, c.firstLevel, c.lastLevel))
    return cl.Fail("--play-levels expects A-B with 1 <= A <= B, got " + playLevels);
  if (play && !dumpSpecs.empty()) return cl.Fail("--dump does not go with --play-levels");
  for (const std::string& d : dumpSpecs)
    if (!ParseDump(d, opts)) return cl.Fail("--dump expects S:F, got " + d);
  if (!adsMode.empty() && !ParseAds(adsMode, c.ads)) return cl.Fail("--ads expects ready, unready or N%, got " + adsMode);
  if (!adAnswer.empty() && !TestAdSettings::ParseAnswer(adAnswer, c.ads.answer))
    return cl.Fail("unknown --ad-answer " + adAnswer);
  // Kept beside the answer, because c.ads.answer alone does not tell a named answer from the
  // default.
  c.adAnswerScripted = !adAnswer.empty();
  for (const std::string& o : overlays) {
    if (!fs::is_directory(o)) return cl.Fail("--resources " + o + " is not a folder");
    c.resources.emplace_back(o);
  }
  if (!dataDir.empty()) c.dataDir = dataDir;
  // opts refers into c, so neither may be used once c has been moved from.
  return RunGame(std::move(c));
}
