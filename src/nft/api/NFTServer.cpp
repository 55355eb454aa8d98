/*
 * Carries the requests of the NFT service and holds the session they depend on: wallet record,
 * login and balance. Operations enter through Send, which adds the login token and passes to Get
 * or Post; both prepare the request in Build. Check runs the start-up sequence in a fixed order:
 * service status, minimum version, then creation of a wallet or login with the stored one. The
 * wallet record is cached in memory over the protected store, so Clear has to empty both.
 */
#include "src/nft/api/NFTServer.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "engine/net/CredentialStore.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Other.h"
#include "src/nft/screens/NFTScreenBase.h"
#include "src/nft/screens/NFT_ForceStop.h"
#include "src/nft/screens/NFT_ForceUpdate.h"
#include "src/nft/screens/NFT_OpenScreen.h"
#include "src/nft/screens/NFT_Result.h"
#include "src/nft/screens/NFT_SignIn.h"
#include "src/nft/screens/NFT_WalletCreate.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFTServer, engine::Component) {}

namespace {

// Shared by Get and Post, so both treat the token and the certificate alike. An empty certificate
// text adds nothing to the request.
engine::HttpRequest Build(engine::HttpRequest request, const std::optional<std::string>& token) {
  if (token) request.Header("authorization", *token);
  const std::string& pem = NFTConfig::Instance().TrustedCertificate;
  if (!pem.empty()) request.TrustCertificate(pem);
  return request;
}

// Runs `then` once the opening screen is gone (not before its minimum time), or at once
// when there is no opening screen.
void AfterOpenScreen(const engine::Ref<NFT_OpenScreen>& open, std::function<void()> then) {
  if (NFT_OpenScreen* s = open.get()) {
    // Set before Close, so the step is already in place if closing completes at once.
    s->OnComplete = std::move(then);
    s->Close();
  } else {
    then();
  }
}

}  // namespace

void NFTServer::Get(engine::Component& host, const std::string& url, engine::HttpFields datas, TextCallback callback,
                    const std::optional<std::string>& token) {
  engine::HttpClient::Send(host, Build(engine::HttpRequest::Get(url, std::move(datas)), token), std::move(callback));
}

void NFTServer::Post(engine::Component& host, const std::string& url, engine::HttpFields datas, TextCallback callback,
                     const std::optional<std::string>& token) {
  engine::HttpClient::Send(host, Build(engine::HttpRequest::Post(url, std::move(datas)), token), std::move(callback));
}

void NFTServer::Send(engine::HttpMethod method, const std::string& url, engine::HttpFields fields, bool withToken,
                     engine::Component* host, TextCallback callback) {
  NFTServer* self = Instance();
  std::optional<std::string> token;
  if (withToken) {
    if (!self->LoginData()) {
      // This answer comes before Send returns, so callers must be ready for a callback during
      // their own call.
      if (callback) callback(std::nullopt);
      return;
    }
    token = self->LoginData()->token;
  }
  engine::Component& on = host ? *host : *self;
  if (method == engine::HttpMethod::Get)
    Get(on, url, std::move(fields), std::move(callback), token);
  else
    Post(on, url, std::move(fields), std::move(callback), token);
}

const std::optional<NFTServer::WalletRecord>& NFTServer::WalletData() {
  // Once parsed, the record is served from memory and neither store is read again until Clear or
  // SetWalletData empties it.
  if (_walletData) return _walletData;
  // A record still kept in plain settings by an older build moves to the protected store.
  if (engine::StoredSettings::IsOpen() && engine::StoredSettings::HasKey(kWalletKey)) {
    std::string plain = engine::StoredSettings::GetString(kWalletKey);
    // The plain copy is deleted only after the protected save succeeded, or when it is empty. A
    // failed save leaves it in place for the next access, so the wallet is not lost.
    if (plain.empty() || engine::CredentialStore::SaveNow(kWalletKey, plain)) {
      engine::StoredSettings::DeleteKey(kWalletKey);
      engine::StoredSettings::Save();
    }
  }
  std::optional<std::string> text = engine::CredentialStore::LoadNow(kWalletKey);
  if (!text || text->empty()) return _walletData;
  // Text that does not parse leaves the cache empty, and callers then see no wallet.
  _walletData = engine::JsonMap::Read<WalletRecord>(*text);
  return _walletData;
}

bool NFTServer::StoreWalletRecord(const std::string& text) {
  bool ok = engine::CredentialStore::SaveNow(kWalletKey, text);
  if (!ok) engine::Log::Error("the wallet record could not be stored");
  return ok;
}

void NFTServer::Check(std::function<void(bool)> done) {
  // Every path ends in one call; a late result of a screen that is gone cannot make a second.
  auto slot = std::make_shared<std::function<void(bool)>>(std::move(done));
  std::function<void(bool)> callback = [slot](bool ok) {
    if (auto f = std::exchange(*slot, nullptr)) f(ok);
  };
  // Answers before any screen is opened or the wallet is read.
  if (s_off || !NFTConfig::Loaded()) {
    if (callback) callback(false);
    return;
  }
  engine::Ref<NFT_OpenScreen> open(NFTScreenBase::OpenFresh<NFT_OpenScreen>());
  const std::optional<WalletRecord>& record = WalletData();
  // The words are copied because the status reply comes later, when Clear or SetWalletData may
  // have changed the record.
  std::optional<std::string> words;
  if (record && record->data && record->data->words) words = record->data->words;

  engine::Ref<NFTServer> self(this);
  API::Other::Instance().Server_Status([self, open, words, callback](std::optional<API::Other::ServerStatusResult> r) {
    if (!self) return;
    // Both gates need a successful reply with data. A failed status request therefore does not
    // stop the check, which goes on to the wallet step.
    if (r && r->success && r->data) {
      if (r->data->status == "stop") {
        AfterOpenScreen(open, [callback] {
          NFTScreenBase::Open<NFT_ForceStop>();
          if (callback) callback(false);
        });
        return;
      }
      // Strictly less: with a minimum of 4, version 3 is sent to the update screen and version 4
      // goes on.
      if (NFTConfig::Instance().Version < r->data->forceUpdateMinVersion) {
        AfterOpenScreen(open, [callback] {
          NFTScreenBase::Open<NFT_ForceUpdate>();
          if (callback) callback(false);
        });
        return;
      }
    }
    if (!words) {
      engine::Log::Info("新用户开始注册钱包");
      AfterOpenScreen(open, [callback] {
        // The check stays open here: the creation screen receives the callback as its Complete and
        // reports the outcome.
        NFTScreenBase::OpenFresh<NFT_WalletCreate>([callback](NFT_WalletCreate& s) { s.Complete = callback; });
      });
      return;
    }
    engine::Log::Info("钱包已存在，开始钱包登录");
    API::Wallet::Instance().Wallet_Login(*words, [open, callback](std::optional<API::Wallet::WalletLoginResult> login) {
      bool ok = login && login->success;
      // The outcome is reduced to a bool first, so the login reply need not outlive this callback
      // while the opening screen closes.
      AfterOpenScreen(open, [ok, callback] {
        if (ok) {
          engine::Log::Info("钱包登录成功");
          // The caller hears of the success before the sign-in screen is tried; what sign-in
          // returns is ignored and cannot change the outcome.
          if (callback) callback(true);
          NFT_SignIn::TryShow([](bool) {});
        } else {
          engine::Log::Info("钱包登录失败");
          if (callback) callback(false);
        }
      });
    });
  });
}

void NFTServer::GameResult(std::function<void()> callback) {
  if (!_loginData) {
    if (callback) callback();
    return;
  }
  // An existing result screen is reused, and one is loaded only when none is found.
  NFT_Result* screen = NFTScreenBase::Find<NFT_Result>();
  if (!screen) screen = NFTScreenBase::Load<NFT_Result>();
  if (!screen) {
    // Without its screen the earnings step cannot run; the game goes on.
    if (callback) callback();
    return;
  }
  // Assigned before Show, so the screen has its completion from the start.
  screen->OnComplete = std::move(callback);
  screen->Show();
}

void NFTServer::Clear() {
  _walletData.reset();
  engine::CredentialStore::DeleteNow(kWalletKey);
  // The plain copy must go as well, or the next WalletData call would move it back into the
  // protected store and restore the wallet.
  if (engine::StoredSettings::IsOpen() && engine::StoredSettings::HasKey(kWalletKey)) {
    engine::StoredSettings::DeleteKey(kWalletKey);
    engine::StoredSettings::Save();
  }
  _loginData.reset();
  _blanceData.reset();
}

}  // namespace NFT
