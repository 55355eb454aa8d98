/*
 * Sends the wallet requests of the NFT service and keeps what their replies bring in NFTServer.
 * Registration turns region and zone offset into JSON, encrypts it under the configured XML key
 * and posts it. Registration and creation keep the reply as the wallet record but do not set the
 * login; login and token refresh set it. A login under a phrase other than the kept one also
 * replaces the wallet record. The requests marked Auth::Token therefore need a login first, while
 * balance and key export pass their reply on and keep nothing here.
 */
#include "src/nft/api/Wallet.h"

#include <cctype>
#include <ctime>
#include <memory>

#include "engine/core/Log.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"
#include "src/nft/api/Rsa.h"
#include "src/nft/api/Utility.h"

namespace NFT::API {

void Wallet::WalletRegisterResultData::Map(engine::JsonMapper<WalletRegisterResultData>& m) {
  // These keys name the fields in replies and also in the stored record, which Wallet_Login writes
  // through this map. Renaming one would lose that field in records already on a device.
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
  // The amounts are mapped as text, so no digits are lost to floating point on the way in.
  m("asset", &WalletBlanceData::asset)("balance", &WalletBlanceData::balance)(
      "updateTime", &WalletBlanceData::updateTime)("icon", &WalletBlanceData::icon)("toUsd", &WalletBlanceData::toUsd)(
      "native", &WalletBlanceData::native);
}

User::EmailLoginData Wallet::WalletLoginData::toLoginData() const {
  // The values go in by position. Several neighbours share a type, so a changed field order would
  // still compile and swap them silently.
  return User::EmailLoginData{loginTime, refreshTime, expiresIn, walletAddress, token, userId, userName, email};
}

Wallet::WalletRegisterResultData Wallet::WalletLoginData::toWalletRegisterResultData(const std::string& words) const {
  // The same positional copy, except that the phrase takes the last place and the email is
  // dropped, because the wallet record has no field for it.
  return WalletRegisterResultData{loginTime, refreshTime, expiresIn, walletAddress, token, userId, userName, words};
}

// The operation name is appended directly, so RootUrl() has to end with its own separator. This
// holds for the other addresses too.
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
  // Storing the reply's own text, rather than the mapped record written out again, also preserves
  // fields that the map does not know.
  NFTServer::StoreWalletRecord(text);
}

// The text between the first <tag> and the next </tag>. For "<Exponent>AQAB</Exponent>" the start
// moves from 0 to 10, the end is found at 14 and "AQAB" results. If either mark is missing the
// result is empty.
std::string Between(const std::string& xml, const std::string& tag) {
  std::string open = "<" + tag + ">", close = "</" + tag + ">";
  size_t a = xml.find(open);
  if (a == std::string::npos) return {};
  a += open.size();
  size_t b = xml.find(close, a);
  return b == std::string::npos ? std::string() : xml.substr(a, b - a);
}

}  // namespace

std::string Wallet::RegisterPayloadJson(const std::string& countryCode, const std::string& timezone) {
  return engine::JsonMap::Write(User::User_Register_Data{countryCode, timezone});
}

std::string Wallet::TimezoneText(long offsetSeconds) {
  // From the text form [-]hh:mm:ss: "-" and its first five characters after it, or "+" and
  // the first five.
  long a = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
  char buf[32];
  // Whole hours, then the minutes left over, with seconds dropped. For -12600 the size is 12600,
  // giving 3 hours and 210 % 60 = 30 minutes, so "-03:30".
  std::snprintf(buf, sizeof buf, "%s%02ld:%02ld", offsetSeconds < 0 ? "-" : "+", a / 3600, (a / 60) % 60);
  return buf;
}

long Wallet::StandardOffsetSeconds() {
  // Loads the zone rules into ::timezone, which need not hold the local zone before this call. The
  // sign is then turned: a zone one hour east has -3600 there and gives 3600.
  tzset();
  // POSIX keeps the standard-time offset in seconds west of UTC, daylight saving left out.
  return -::timezone;
}

std::optional<std::string> Wallet::EncryptPayload(const std::string& json, const std::string& xmlKey) {
  auto modulus = Base64Decode(Between(xmlKey, "Modulus"));
  auto exponent = Base64Decode(Between(xmlKey, "Exponent"));
  // A missing tag decodes from empty text. Whether or not that counts as Base64, the result is
  // none, since the RSA step refuses empty key parts.
  if (!modulus || !exponent) return std::nullopt;
  // PKCS #1 v1.5 is what the service decrypts; it is kept for that reason alone.
  auto cipher = RsaEncryptPkcs1(*modulus, *exponent, json);
  // Also reached when the JSON is too long for the key: a modulus of 128 bytes carries at most 117
  // bytes of message.
  if (!cipher) return std::nullopt;
  return Base64Encode(*cipher);
}

void Wallet::Wallet_Register(int gid, ResultCallback<WalletRegisterResult> callback, engine::Component* host) {
  std::string json = RegisterPayloadJson(Utility::GetCountryCode(), TimezoneText(StandardOffsetSeconds()));
  std::optional<std::string> data = EncryptPayload(json, NFTConfig::RSAKey());
  // The callback runs here before the function returns, so a caller must be ready for its reply
  // during the call itself.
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
  // The phrase is captured by value because the reply can arrive after the caller's string is
  // gone.
  Post<WalletLoginResult>(Wallet_Login_URL(), {{"mnemonic", words}}, Auth::Open, host, std::move(callback),
                          [words](WalletLoginResult& r, const std::string&) {
                            // A reply without data leaves the login and the wallet record as they
                            // were.
                            if (!r.data) return;
                            NFTServer* server = NFTServer::Instance();
                            // Set before the phrases are compared, so that logging in again with
                            // the kept phrase still renews the token.
                            server->SetLoginData(r.data->toLoginData());
                            const auto& kept = server->WalletData();
                            // A record without a phrase compares unequal to every text and is
                            // replaced below. `kept` refers into the client, so it must not be
                            // used after SetWalletData.
                            if (kept && kept->data && kept->data->words == words) return;
                            // A first login on this device, or an import of another wallet, keeps
                            // this phrase: every screen and the next start-up use the one wallet.
                            WalletRegisterResult record;
                            record.data = r.data->toWalletRegisterResultData(words);
                            server->SetWalletData(record);
                            // The login reply has no field for the phrase, so its text cannot be
                            // stored as KeepRecord does; the record built here is written out
                            // instead.
                            NFTServer::StoreWalletRecord(engine::JsonMap::Write(record));
                          });
}

void Wallet::Wallet_RefreshToken(ResultCallback<WalletRefreshTokenResult> callback, engine::Component* host) {
  Post<WalletRefreshTokenResult>(Wallet_RefreshToken_URL(), {}, Auth::Token, host, std::move(callback),
                                 [](WalletRefreshTokenResult& r, const std::string&) {
                                   // Just the login is renewed. The wallet record keeps the token
                                   // it was stored with.
                                   if (r.data) NFTServer::Instance()->SetLoginData(r.data->toLoginData());
                                 });
}

void Wallet::Wallet_Balance(ResultCallback<WalletBlanceResult> callback, engine::Component* host) {
  Get<WalletBlanceResult>(Wallet_Balance_URL(), {}, Auth::Token, host, std::move(callback));
}

void Wallet::Wallet_ExportKey(ResultCallback<WalletExportKeyResult> callback, engine::Component* host) {
  // No keep step is passed, so the exported key goes to the callback and is not put into NFTServer
  // here.
  Get<WalletExportKeyResult>(Wallet_ExportKey_URL(), {}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
