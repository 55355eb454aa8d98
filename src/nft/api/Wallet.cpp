#include "src/nft/api/Wallet.h"

#ifndef __EMSCRIPTEN__
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#endif

#include <cctype>
#include <ctime>
#include <memory>

#include "engine/core/Log.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"
#include "src/nft/api/Utility.h"

namespace NFT::API {

void Wallet::WalletRegisterResultData::Map(engine::JsonMapper<WalletRegisterResultData>& m) {
  m("loginTime", &WalletRegisterResultData::loginTime)("refreshTime", &WalletRegisterResultData::refreshTime)(
      "expiresIn", &WalletRegisterResultData::expiresIn)("walletAddress", &WalletRegisterResultData::walletAddress)(
      "token", &WalletRegisterResultData::token)("userId", &WalletRegisterResultData::userId)(
      "userName", &WalletRegisterResultData::userName)("words", &WalletRegisterResultData::words);
}
void Wallet::WalletLoginData::Map(engine::JsonMapper<WalletLoginData>& m) {
  m("loginTime", &WalletLoginData::loginTime)("refreshTime", &WalletLoginData::refreshTime)(
      "expiresIn", &WalletLoginData::expiresIn)("walletAddress", &WalletLoginData::walletAddress)(
      "token", &WalletLoginData::token)("userId", &WalletLoginData::userId)("userName", &WalletLoginData::userName)(
      "email", &WalletLoginData::email);
}
void Wallet::WalletBlanceData::Map(engine::JsonMapper<WalletBlanceData>& m) {
  m("asset", &WalletBlanceData::asset)("balance", &WalletBlanceData::balance)(
      "updateTime", &WalletBlanceData::updateTime)("icon", &WalletBlanceData::icon)("toUsd", &WalletBlanceData::toUsd);
}

User::EmailLoginData Wallet::WalletLoginData::toLoginData() const {
  return User::EmailLoginData{loginTime, refreshTime, expiresIn, walletAddress, token, userId, userName, email};
}

Wallet::WalletRegisterResultData Wallet::WalletLoginData::toWalletRegisterResultData(const std::string& words) const {
  return WalletRegisterResultData{loginTime, refreshTime, expiresIn, walletAddress, token, userId, userName, words};
}

std::string Wallet::Wallet_Register_URL() { return NFTConfig::RootUrl() + "wallet:register"; }
std::string Wallet::Wallet_Create_URL() { return NFTConfig::RootUrl() + "wallet:create"; }
std::string Wallet::Wallet_Login_URL() { return NFTConfig::RootUrl() + "wallet:login"; }
std::string Wallet::Wallet_RefreshToken_URL() { return NFTConfig::RootUrl() + "wallet:refreshToken"; }
std::string Wallet::Wallet_Balance_URL() { return NFTConfig::RootUrl() + "wallet:balance"; }
std::string Wallet::Wallet_ExportKey_URL() { return NFTConfig::RootUrl() + "wallet:exportKey"; }

namespace {

// A new wallet record: held by the client and stored as the reply's own text.
void KeepRecord(Wallet::WalletRegisterResult& r, const std::string& text) {
  NFTServer::Instance()->SetWalletData(r);
  NFTServer::StoreWalletRecord(text);
}

#ifndef __EMSCRIPTEN__
std::string Between(const std::string& xml, const std::string& tag) {
  std::string open = "<" + tag + ">", close = "</" + tag + ">";
  size_t a = xml.find(open);
  if (a == std::string::npos) return {};
  a += open.size();
  size_t b = xml.find(close, a);
  return b == std::string::npos ? std::string() : xml.substr(a, b - a);
}

std::optional<std::string> Base64Decode(std::string text) {
  std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t pad = 0;
  if (text.back() == '=') ++pad;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string Base64Encode(const unsigned char* data, size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<size_t>(n));
  return out;
}

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

PkeyPtr PublicKeyFromXml(const std::string& xml) {
  auto modulus = Base64Decode(Between(xml, "Modulus"));
  auto exponent = Base64Decode(Between(xml, "Exponent"));
  if (!modulus || !exponent) return nullptr;
  BIGNUM* n =
      BN_bin2bn(reinterpret_cast<const unsigned char*>(modulus->data()), static_cast<int>(modulus->size()), nullptr);
  BIGNUM* e =
      BN_bin2bn(reinterpret_cast<const unsigned char*>(exponent->data()), static_cast<int>(exponent->size()), nullptr);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM* params = nullptr;
  EVP_PKEY_CTX* ctx = nullptr;
  EVP_PKEY* key = nullptr;
  if (n && e && bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n) &&
      OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e) && (params = OSSL_PARAM_BLD_to_param(bld)) &&
      (ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr)) && EVP_PKEY_fromdata_init(ctx) > 0) {
    if (EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) <= 0) key = nullptr;
  }
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(n);
  BN_free(e);
  return PkeyPtr(key);
}

#endif

}  // namespace

std::string Wallet::RegisterPayloadJson(const std::string& countryCode, const std::string& timezone) {
  return engine::JsonMap::Write(User::User_Register_Data{countryCode, timezone});
}

std::string Wallet::TimezoneText(long offsetSeconds) {
  // From the text form [-]hh:mm:ss: "-" and its first five characters after it, or "+" and
  // the first five.
  long a = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%02ld:%02ld", offsetSeconds < 0 ? "-" : "+", a / 3600, (a / 60) % 60);
  return buf;
}

long Wallet::StandardOffsetSeconds() {
  tzset();
  // POSIX keeps the standard-time offset in seconds west of UTC, daylight saving left out.
  return -::timezone;
}

std::optional<std::string> Wallet::EncryptPayload(const std::string& json, const std::string& xmlKey) {
#ifdef __EMSCRIPTEN__
  // The browser build has no RSA yet: registration cannot be sent from a page.
  (void)json;
  (void)xmlKey;
  engine::Log::Error("wallet:register: the browser build cannot encrypt the registration yet");
  return std::nullopt;
#else
  PkeyPtr key = PublicKeyFromXml(xmlKey);
  if (!key) return std::nullopt;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr);
  std::optional<std::string> out;
  size_t size = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(json.data());
  // PKCS #1 v1.5 is what the service decrypts; it is kept for that reason alone.
  if (ctx && EVP_PKEY_encrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
      EVP_PKEY_encrypt(ctx, nullptr, &size, in, json.size()) > 0) {
    std::string cipher(size, '\0');
    if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &size, in, json.size()) > 0)
      out = Base64Encode(reinterpret_cast<const unsigned char*>(cipher.data()), size);
  }
  EVP_PKEY_CTX_free(ctx);
  return out;
#endif
}

void Wallet::Wallet_Register(int gid, ResultCallback<WalletRegisterResult> callback, engine::Component* host) {
  std::string json = RegisterPayloadJson(Utility::GetCountryCode(), TimezoneText(StandardOffsetSeconds()));
  std::optional<std::string> data = EncryptPayload(json, NFTConfig::RSAKey());
  if (!data) {
    engine::Log::Error("wallet:register not sent: the registration key cannot be read");
    if (callback) callback(std::nullopt);
    return;
  }
  Post<WalletRegisterResult>(Wallet_Register_URL(), {{"gid", std::to_string(gid)}, {"data", *data}}, Auth::Open, host,
                             std::move(callback), KeepRecord);
}

void Wallet::Wallet_Create(ResultCallback<WalletRegisterResult> callback, engine::Component* host) {
  Post<WalletRegisterResult>(Wallet_Create_URL(), {}, Auth::Token, host, std::move(callback), KeepRecord);
}

void Wallet::Wallet_Login(const std::string& words, ResultCallback<WalletLoginResult> callback, engine::Component* host) {
  Post<WalletLoginResult>(Wallet_Login_URL(), {{"mnemonic", words}}, Auth::Open, host, std::move(callback),
                          [words](WalletLoginResult& r, const std::string&) {
                            if (!r.data) return;
                            NFTServer* server = NFTServer::Instance();
                            server->SetLoginData(r.data->toLoginData());
                            if (server->WalletData()) return;
                            // A first login on this device keeps the phrase so that the next
                            // start-up logs in by itself.
                            WalletRegisterResult record;
                            record.data = r.data->toWalletRegisterResultData(words);
                            server->SetWalletData(record);
                            NFTServer::StoreWalletRecord(engine::JsonMap::Write(record));
                          });
}

void Wallet::Wallet_RefreshToken(ResultCallback<WalletRefreshTokenResult> callback, engine::Component* host) {
  Post<WalletRefreshTokenResult>(Wallet_RefreshToken_URL(), {}, Auth::Token, host, std::move(callback),
                                 [](WalletRefreshTokenResult& r, const std::string&) {
                                   if (r.data) NFTServer::Instance()->SetLoginData(r.data->toLoginData());
                                 });
}

void Wallet::Wallet_Balance(ResultCallback<WalletBlanceResult> callback, engine::Component* host) {
  Get<WalletBlanceResult>(Wallet_Balance_URL(), {}, Auth::Token, host, std::move(callback));
}

void Wallet::Wallet_ExportKey(ResultCallback<WalletExportKeyResult> callback, engine::Component* host) {
  Get<WalletExportKeyResult>(Wallet_ExportKey_URL(), {}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
