#include "src/nft/screens/StartUp.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Other.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/screens/NFTScreenBase.h"
#include "src/nft/screens/NFT_ForceStop.h"
#include "src/nft/screens/NFT_ForceUpdate.h"
#include "src/nft/screens/NFT_OpenScreen.h"
#include "src/nft/screens/NFT_Result.h"
#include "src/nft/screens/NFT_SignIn.h"
#include "src/nft/screens/NFT_WalletCreate.h"

namespace NFT::start_up {

namespace {

// The service said it is stopped, or this version is too old: no login until the next start-up.
bool& HeldBack() {
  static bool held = false;
  return held;
}

std::function<bool()>& TheRestart() {
  static std::function<bool()> restart;
  return restart;
}

// Runs `then` once the opening screen is gone (not before its minimum time), or at once
// when there is no opening screen.
void AfterOpenScreen(const engine::Ref<NFT_OpenScreen>& open, std::function<void()> then) {
  if (NFT_OpenScreen* s = open.get()) {
    s->OnComplete = std::move(then);
    s->Close();
  } else {
    then();
  }
}

}  // namespace

void Check(std::function<void(bool)> done) {
  // Every path ends in one call; a late result of a screen that is gone cannot make a second.
  auto slot = std::make_shared<std::function<void(bool)>>(std::move(done));
  std::function<void(bool)> callback = [slot](bool ok) {
    if (auto f = std::exchange(*slot, nullptr)) f(ok);
  };
  NFTServer* server = NFTServer::Instance();
  HeldBack() = false;
  if (NFTServer::off() || !NFTConfig::Loaded()) {
    callback(false);
    return;
  }
  engine::Ref<NFT_OpenScreen> open(NFTScreenBase::OpenFresh<NFT_OpenScreen>());
  const std::optional<NFTServer::WalletRecord>& record = server->WalletData();
  std::optional<std::string> words;
  if (record && record->data && record->data->words) words = record->data->words;

  engine::Ref<NFTServer> self(server);
  API::Other::Instance().Server_Status([self, open, words, callback](std::optional<API::Other::ServerStatusResult> r) {
    if (!self) return;
    if (r && r->success && r->data) {
      if (r->data->status == "stop") {
        HeldBack() = true;
        AfterOpenScreen(open, [callback] {
          NFTScreenBase::Open<NFT_ForceStop>();
          callback(false);
        });
        return;
      }
      if (NFTConfig::Instance().Version < r->data->forceUpdateMinVersion) {
        HeldBack() = true;
        AfterOpenScreen(open, [callback] {
          NFTScreenBase::Open<NFT_ForceUpdate>();
          callback(false);
        });
        return;
      }
    }
    if (!words) {
      engine::Log::Info("新用户开始注册钱包");
      AfterOpenScreen(open, [callback] {
        NFTScreenBase::OpenFresh<NFT_WalletCreate>([callback](NFT_WalletCreate& s) { s.Complete = callback; });
      });
      return;
    }
    engine::Log::Info("钱包已存在，开始钱包登录");
    API::Wallet::Instance().Wallet_Login(*words, [open, callback](std::optional<API::Wallet::WalletLoginResult> login) {
      bool ok = login && login->success;
      AfterOpenScreen(open, [ok, callback] {
        if (ok) {
          engine::Log::Info("钱包登录成功");
          callback(true);
          NFT_SignIn::TryShow([](bool) {});
        } else {
          engine::Log::Info("钱包登录失败");
          callback(false);
        }
      });
    });
  });
}

void GameResult(std::function<void()> callback) {
  if (!NFTServer::Instance()->LoginData()) {
    if (callback) callback();
    return;
  }
  NFT_Result* screen = NFTScreenBase::Find<NFT_Result>();
  if (!screen) screen = NFTScreenBase::Load<NFT_Result>();
  if (!screen) {
    // Without its screen the earnings step cannot run; the game goes on.
    if (callback) callback();
    return;
  }
  screen->OnComplete = std::move(callback);
  screen->Show();
}

bool CanLogInAgain() {
  NFTServer* server = NFTServer::Instance();
  if (NFTServer::off() || !NFTConfig::Loaded() || HeldBack() || server->LoginData()) return false;
  const auto& record = server->WalletData();
  return record && record->data && record->data->words;
}

namespace {
// The login or refresh that is out: the client it is for and everyone waiting for its answer.
// A client that goes with its request out never hears back, so a new one (a new game in the
// same process) is not taken for busy.
struct LoginOut {
  engine::Ref<NFTServer> client;
  std::vector<std::function<void(bool)>> waiting;
};
LoginOut& TheLoginOut() {
  static LoginOut out;
  return out;
}
// Starts the login or refresh with `done` waiting for it; `send` gets the call that answers
// everyone waiting.
void SendOnce(NFTServer* server, std::function<void(bool)> done, const std::function<void(std::function<void()>)>& send) {
  LoginOut& out = TheLoginOut();
  out.client = engine::Ref<NFTServer>(server);
  out.waiting = {std::move(done)};
  send([] {
    std::vector<std::function<void(bool)>> waiting = std::move(TheLoginOut().waiting);
    TheLoginOut() = {};
    const bool held = NFTServer::Instance()->LoginData().has_value();
    for (auto& f : waiting)
      if (f) f(held);
  });
}
}  // namespace

void KeepLoggedIn(std::function<void(bool)> done) {
  NFTServer* server = NFTServer::Instance();
  LoginOut& out = TheLoginOut();
  if (server && out.client.get() == server) {
    // One request at a time: a second caller (a retry tapped during a level start's login)
    // hears the answer of the one out.
    out.waiting.push_back(std::move(done));
    return;
  }
  auto finish = [&done](bool ok) {
    if (done) done(ok);
  };
  if (NFTServer::off() || !NFTConfig::Loaded() || HeldBack()) {
    finish(server->LoginData().has_value());
    return;
  }
  if (const auto& login = server->LoginData()) {
    const long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (login->refreshTime <= 0 || now < login->refreshTime) {
      finish(true);
      return;
    }
    SendOnce(server, std::move(done), [](std::function<void()> answer) {
      API::Wallet::Instance().Wallet_RefreshToken([answer](std::optional<API::Wallet::WalletRefreshTokenResult> r) {
        if (!(r && r->success)) engine::Log::Info("NFT token refresh refused: " + (r ? r->msg : std::string("no reply")));
        answer();
      });
    });
    return;
  }
  const auto& record = server->WalletData();
  if (!record || !record->data || !record->data->words) {
    finish(false);
    return;
  }
  const std::string words = *record->data->words;
  SendOnce(server, std::move(done), [&words](std::function<void()> answer) {
    API::Wallet::Instance().Wallet_Login(words, [answer](std::optional<API::Wallet::WalletLoginResult> r) {
      engine::Log::Info(r && r->success ? "NFT login again: logged in" : "NFT login again: refused");
      answer();
    });
  });
}

void SetRestart(std::function<bool()> restart) { TheRestart() = std::move(restart); }

bool Restart() {
  const std::function<bool()>& restart = TheRestart();
  if (!restart) {
    engine::Log::Error("NFT log-out: the game gave no start-up to run again");
    return false;
  }
  return restart();
}

}  // namespace NFT::start_up
