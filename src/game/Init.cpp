#include "src/game/Init.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "src/core/MonoTimer.h"
#include "src/core/UIRoot.h"
#include "src/game/GameMain.h"
#include "src/nft/api/NFTServer.h"
#include "src/services/Ads.h"
#include "src/services/AnalyticsHelper.h"
#include "src/services/Utility.h"
#include "src/ui/NoNetWarningUI.h"

ENGINE_REGISTER_COMPONENT(Init, engine::Component) { fields.Add("test", &Init::test); }

void Init::Start() { StartRoutine(initGame()); }

void Init::Restart() { StartRoutine(initGame()); }

engine::Routine Init::initGame() {
  co_await engine::Wait(0.5f);
  AnalyticsHelper::Instance();
  AttributionHelper::Instance();
  SocialSdkHelper::Instance();
  AdsHelper::Instance();
  co_await engine::Wait(0.5f);
  engine::Log::Info("开始进入游戏");
  UIRoot* root = UIRoot::Instance();
  if (engine::GameObject* splash = root->SplashObject()) splash->SetActive(false);
  engine::Ref<Init> self(this);
  NFT::NFTServer::Instance()->Check([self](bool ok) {
    if (self) self->OnCheckDone(ok);
  });
}

void Init::OnCheckDone(bool) {
  GameMain::Instance()->Init();
  if (!Utility::CheckIsNetWork()) {
    if (NoNetWarningUI* w = UIRoot::Instance()->LoadUI<NoNetWarningUI>("UtilityUI/NoNetWarningUI")) w->Show();
  }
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
