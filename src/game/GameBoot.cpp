#include "src/game/GameBoot.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "engine/audio/AudioClip.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/null/NullPlatform.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPlatform.h"
#else
#include "engine/platform/sdl/SdlPlatform.h"
#endif
#include "engine/render/DrawList.h"
#include "src/core/EventLog.h"
#include "engine/net/CredentialStore.h"
#include "src/game/Bot.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTServer.h"
#include "src/services/AdPacing.h"
#include "src/services/Sdk.h"

namespace fs = std::filesystem;

fs::path DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "chaserun";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/chaserun";
  return fs::path(".chaserun");
}

GameBoot::GameBoot(const GameConfig& c) : m_startScene(c.player.startScene) {
  if (c.seed) engine::Random::InitState(*c.seed);
  std::vector<fs::path> roots = c.resources;
  roots.push_back(engine::Resources::DefaultRoot());
  engine::Resources::SetRoots(roots);
  fs::path data = c.dataDir.empty() ? DefaultDataDir() : c.dataDir;
  engine::StoredSettings::Open(data);
  Sdks::Configure(data.string());
  engine::CredentialStore::SetDataFolder(data);
  NFT::NFTConfig::Reset();
  NFT::NFTServer::SetOff(!c.nft);
  engine::Device::SetOffline(c.offline);
  VideoADPlayMgr::GrantRewardsWithoutVideo = c.grantRewards;
  auto network = std::make_unique<TestAdNetwork>(c.ads);
  m_ads = network.get();
  AdNetwork::Set(std::move(network));
  engine::Input::Reset();
  m_world = std::make_unique<engine::World>();
}

GameBoot::~GameBoot() {
  m_world.reset();
  engine::StoredSettings::Close();
}

bool GameBoot::LoadStartScene() { return m_world->LoadSceneNow(m_startScene); }

namespace {

// A window when a display is present (or a screenshot is asked for), headless otherwise.
// Null when a screenshot cannot have its window.
std::unique_ptr<engine::Platform> MakePlatform(const GameConfig& c) {
  std::unique_ptr<engine::Platform> platform;
#ifdef __EMSCRIPTEN__
  // In a page the canvas is the window.
  (void)c;
  std::string error;
  platform = engine::CreateWebPlatform(0, 0, &error);
  if (!platform) std::cerr << "chaserun: " << error << "\n";
#else
  const bool wantWindow = !c.headless && !c.playLevels() && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
  const bool shot = !c.player.screenshot.empty();
  if (wantWindow || shot) {
    std::string error;
    platform = engine::CreateSdlPlatform(540, 960, c.headless, &error);
    if (!platform) {
      if (shot) {
        std::cerr << "chaserun: a screenshot needs a display: " << error << "\n";
        return nullptr;
      }
      engine::Log::Info("no window (" + error + "); running headless");
    }
  }
  if (!platform) {
    if (!c.headless && !wantWindow) engine::Log::Info("no display: running headless (Ctrl-C stops)");
    platform = std::make_unique<engine::NullPlatform>();
    engine::AudioClip::SetUnheard(true);
  }
#endif
  return platform;
}

// The bot plays every level asked for (or a --frames / --seconds limit ends it first), one
// JSON line per level on standard output.
int PlayLevels(const GameConfig& c, GameBoot& boot, engine::Platform& platform, Bot& bot) {
  const engine::PlayerOptions& o = c.player;
  boot.world().GetSystem<engine::DrawListSystem>().collect = !platform.headless();
  if (!boot.LoadStartScene()) return 1;
  bot.PlayLevels(c.firstLevel, c.lastLevel);
  bot.onResult = [](const Bot::LevelResult& r) { std::cout << Bot::ToJson(r) << std::endl; };
  for (int frame = 0; !bot.finished(); ++frame) {
    if (o.frames >= 0 && frame >= o.frames) break;
    if (o.seconds >= 0 && engine::Time::timeAsDouble >= o.seconds - 1e-9) break;
    if (!platform.PumpEvents()) break;
    // Replies of the NFT service come in real time while this clock races ahead; a person
    // meets them within moments, so a frame waits briefly on the sockets while one is out.
    if (engine::HttpClient::inFlight() > 0) engine::HttpClient::WaitForActivity(10);
    boot.world().Step(o.dt);
    platform.Present();
  }
  if (!bot.finished()) return 1;
  for (const Bot::LevelResult& r : bot.results())
    if (r.timedOut) return 1;  // its line says why
  return 0;
}

// A balance run without a data folder plays on fresh data (no upgrades) and leaves the
// player's own saved game alone: a scratch folder, removed at the end.
struct ScratchDataDir {
  fs::path path;
  ~ScratchDataDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

bool RecordedInWindow(const std::string& script) {
  engine::InputScript s;
  return !script.empty() && s.LoadFile(script, nullptr) && s.recordedInWindow();
}

}  // namespace

int RunGame(GameConfig c) {
  if (!c.eventsFile.empty() && !EventLog::Open(c.eventsFile)) {
    std::cerr << "chaserun: cannot write the event log " << c.eventsFile << "\n";
    return 2;
  }
  if (!c.logFile.empty() && !engine::Log::SetFile(c.logFile)) {
    std::cerr << "chaserun: cannot open the log file " << c.logFile << "\n";
    return 2;
  }
  ScratchDataDir scratch;
  if (c.playLevels() && c.dataDir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "chaserun-play-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::cerr << "chaserun: cannot make a scratch data folder\n";
      return 1;
    }
    scratch.path = tmpl;
    c.dataDir = tmpl;
  }
  std::unique_ptr<engine::Platform> platform = MakePlatform(c);
  if (!platform) return 1;
  engine::Application::isHeadless = platform->headless();
  // A window shows test ads and waits for the player, unless the answer is scripted. So does the
  // replay of a session recorded in a window: the recording holds the player's close.
  const bool windowRecording = RecordedInWindow(c.player.script);
  c.ads.interactive = (!platform->headless() || windowRecording) && !c.adAnswerScripted;
  // A screenshot's window has nobody to close an ad: a test ad is displayed and goes by
  // itself, so the run reaches --at.
  if (!c.player.screenshot.empty() && !c.adAnswerScripted && !windowRecording) {
    c.ads.interactive = false;
    c.ads.answer = TestAdAnswer::Display;
  }
  int code;
  {
    GameBoot boot(c);
    Bot* bot = c.bot || c.playLevels() ? Bot::Create() : nullptr;
    if (platform->headless() && !engine::StoredSettings::OpenError().empty())
      code = 1;  // the log said why; nobody would see the notice, so no progress is played into the void
    else
      code = bot && c.playLevels() ? PlayLevels(c, boot, *platform, *bot) : engine::RunPlayer(c.player, *platform);
  }
  EventLog::Close();
  engine::Log::SetFile("");
  // Lost output is a failed run, not a quiet one.
  for (const std::string& e : {EventLog::Error(), engine::Log::FileError()})
    if (!e.empty()) {
      std::cerr << "chaserun: " << e << "\n";
      if (code == 0) code = 1;
    }
  return code;
}
