/*
 * Brings the game up from the start scene and watches the network afterwards. The initGame routine
 * creates the service objects, hides the splash and starts the NFT check, whose callback
 * OnCheckDone starts GameMain and the watch. A log-out runs the same routine again on the same
 * object, so its steps have to bear repeating. Update works apart from this sequence and looks
 * after the two overlay labels.
 */
#include "src/game/Init.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/core/MonoTimer.h"
#include "src/core/UIRoot.h"
#include "src/game/GameMain.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTLog.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/StartUp.h"
#include "src/services/Ads.h"
#include "src/services/AnalyticsHelper.h"
#include "src/services/Utility.h"
#include "src/ui/NoNetWarningUI.h"

ENGINE_REGISTER_COMPONENT(Init, engine::Component) { fields.Add("test", &Init::test); }

namespace {
// The start scene's start-up object, run again after an NFT log-out.
constexpr const char* kStartRoot = "Init";

// The start scene's objects are kept across loads, so the start-up runs again on them.
bool RestartAfterLogout() {
  engine::GameObject* root = engine::World::Current().FindRoot(kStartRoot);
  Init* start = root ? root->GetComponent<Init>() : nullptr;
  if (!start) {
    engine::Log::Error("NFT log-out: no start-up object \"" + std::string(kStartRoot) + "\" to run again");
    return false;
  }
  start->Restart();
  return true;
}
}  // namespace

void Init::Awake() {
  // A duplicate that fails to become the single instance stops here and leaves the hooks below
  // alone.
  if (!InitSingleton()) return;
  // The flag is looked up at each call, so a later change of `test` is seen, and the answer is
  // false once the instance is gone.
  NFT::NFTConfig::SetTestFlag([] { return Init::HasInstance() && Init::Instance()->test; });
  NFT::NFTLog::SetSink([](const std::string& id) { AnalyticsHelper::Instance()->LogDesign(id); });
  NFT::start_up::SetRestart(RestartAfterLogout);
}

void Init::Start() { StartRoutine(initGame()); }

void Init::Restart() { StartRoutine(initGame()); }

// A line of text drawn over every screen, anchored at `corner` of the UI root.
static engine::GameObject* OverlayLabel(const char* name, const std::string& line, engine::Vector2 corner,
                                        engine::Vector2 size, engine::TextAnchor alignment) {
  engine::GameObject* go = engine::GameObject::CreateUI(name, &UIRoot::Instance()->transform());
  auto* canvas = go->AddComponent<engine::Canvas>();
  canvas->overrideSorting = true;
  // Takes effect because overrideSorting is set; without it a nested canvas sorts with its parent.
  canvas->sortingOrder = 3000;
  auto* rt = static_cast<engine::RectTransform*>(&go->transform());
  // Anchors and pivot share the corner, so the label lies inside the screen: {0, 1} puts its own
  // top left on the root's top left, {0.5, 0} centres it on the bottom edge.
  rt->SetAnchors(corner, corner);
  rt->SetPivot(corner);
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta(size);
  auto* text = go->AddComponent<engine::Text>();
  text->SetText(line);
  text->fontSize = 25;
  text->color = engine::Color(1, 0, 0, 1);
  text->alignment = alignment;
  // Lets touches through to the screens under the label.
  text->raycastTarget = false;
  return go;
}

// The red "test version" label of test builds, drawn over everything at the top left; and,
// when the data folder cannot hold the saved data, a notice that progress will be lost.
void Init::Update() {
  if (!UIRoot::HasInstance()) return;
  // Made on the first frame that needs it; later changes of `test` just switch the existing label
  // on or off.
  if (test && !m_testLabel)
    m_testLabel = OverlayLabel("TestLabel", "test version", {0, 1}, {100, 100}, engine::TextAnchor::UpperLeft);
  if (engine::GameObject* label = m_testLabel.get())
    if (label->activeSelf() != test) label->SetActive(test);
  if (!m_saveWarning && !engine::StoredSettings::OpenError().empty()) {
    engine::GameObject* go =
        OverlayLabel("SaveWarning", "Progress cannot be saved: " + engine::StoredSettings::OpenError(), {0.5f, 0},
                     {520, 120}, engine::TextAnchor::LowerCenter);
    go->GetComponent<engine::Text>()->resizeTextForBestFit = true;  // a long folder name still fits
    m_saveWarning = go;
  }
}

engine::Routine Init::initGame() {
  co_await engine::Wait(0.5f);
  // The results are dropped on purpose: asking for each instance brings the service up before the
  // game starts.
  AnalyticsHelper::Instance();
  AttributionHelper::Instance();
  SocialSdkHelper::Instance();
  AdsHelper::Instance();
  co_await engine::Wait(0.5f);
  engine::Log::Info("开始进入游戏");
  UIRoot* root = UIRoot::Instance();
  if (engine::GameObject* splash = root->SplashObject()) splash->SetActive(false);
  // The check may answer after this object is gone, so the callback tests the reference first.
  engine::Ref<Init> self(this);
  NFT::start_up::Check([self](bool ok) {
    if (self) self->OnCheckDone(ok);
  });
}

// The game starts whatever the check's result is. After a log-out this runs again, and
// GameMain::Init then reloads just the saved data and the level.
void Init::OnCheckDone(bool) {
  GameMain::Instance()->Init();
  if (!Utility::CheckIsNetWork()) {
    if (NoNetWarningUI* w = UIRoot::Instance()->LoadUI<NoNetWarningUI>("UtilityUI/NoNetWarningUI")) w->Show();
  }
  // The timer outlives a restart, so this test keeps a second loop from running beside the first.
  if (!_noNetWarningTimer) {
    engine::Ref<Init> self(this);
    _noNetWarningTimer = MonoTimer::Loop(
        1.0f,
        [self] {
          if (self) self->AutoNoNetWarning();
        },
        nullptr, nullptr);
  }
  engine::Log::Info("Google aaid : " + Utility::GetAdvertisingID());
}

// Runs once a second from the timer. Offline, it reuses the warning if one exists and loads it
// otherwise; online, it just looks for one, so nothing is loaded merely to be hidden.
void Init::AutoNoNetWarning() {
  UIRoot* root = UIRoot::Instance();
  if (!Utility::CheckIsNetWork()) {
    NoNetWarningUI* w = root->FindUI<NoNetWarningUI>();
    if (!w) w = root->LoadUI<NoNetWarningUI>("UtilityUI/NoNetWarningUI");
    if (w) w->Show();
  } else if (NoNetWarningUI* w = root->FindUI<NoNetWarningUI>()) {
    w->Hide();
  }
}
