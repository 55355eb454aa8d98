/*
 * Sends the NFT layer's HTTP requests and keeps the wallet record. Get() and Post() both pass
 * their request through Build(), which adds the token and the configured certificate, then send it
 * on a host component. Send() picks between them and supplies the login token. The wallet record
 * is read from the credential store when first asked for and stays in memory until Clear().
 */
#include "src/nft/api/NFTServer.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "engine/net/CredentialStore.h"
#include "src/nft/api/NFTConfig.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFTServer, engine::Component) {}

namespace {

engine::HttpRequest Build(engine::HttpRequest request, const std::optional<std::string>& token) {
  // The token is the whole header value, with no scheme word before it.
  if (token) request.Header("authorization", *token);
  const std::string& pem = NFTConfig::Instance().TrustedCertificate;
  if (!pem.empty()) request.TrustCertificate(pem);
  return request;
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
      // Without login data no request is made, and the callback runs with no text before Send()
      // returns.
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
  if (_walletData) return _walletData;
  // A record still kept in plain settings by an older build moves to the protected store.
  if (engine::StoredSettings::IsOpen() && engine::StoredSettings::HasKey(kWalletKey)) {
    std::string plain = engine::StoredSettings::GetString(kWalletKey);
    // The plain copy is deleted only after the protected store has taken it, so a failed save
    // leaves it for the next call. An empty value has nothing to move and is just removed.
    if (plain.empty() || engine::CredentialStore::SaveNow(kWalletKey, plain)) {
      engine::StoredSettings::DeleteKey(kWalletKey);
      engine::StoredSettings::Save();
    }
  }
  std::optional<std::string> text = engine::CredentialStore::LoadNow(kWalletKey);
  // Nothing is cached here, so the next call looks in the store again.
  if (!text || text->empty()) return _walletData;
  _walletData = engine::JsonMap::Read<WalletRecord>(*text);
  return _walletData;
}

// Writes the store only; a record already held in memory by WalletData() is not changed here.
bool NFTServer::StoreWalletRecord(const std::string& text) {
  bool ok = engine::CredentialStore::SaveNow(kWalletKey, text);
  if (!ok) engine::Log::Error("the wallet record could not be stored");
  return ok;
}

void NFTServer::Clear() {
  _walletData.reset();
  engine::CredentialStore::DeleteNow(kWalletKey);
  // A leftover plain copy must go as well, or the next WalletData() would move it back into the
  // protected store.
  if (engine::StoredSettings::IsOpen() && engine::StoredSettings::HasKey(kWalletKey)) {
    engine::StoredSettings::DeleteKey(kWalletKey);
    engine::StoredSettings::Save();
  }
  _loginData.reset();
  _blanceData.reset();
}

}  // namespace NFT
