#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"
#include "src/nft/api/User.h"

namespace engine {
class Component;
}

namespace NFT::API {

// Wallet registration, login by recovery phrase, balances and the private-key export.
class Wallet : public Singleton<Wallet> {
 public:
  // The content of the stored wallet record.
  struct WalletRegisterResultData {
    int64_t loginTime = 0;
    int64_t refreshTime = 0;
    int64_t expiresIn = 0;
    std::string walletAddress;
    std::string token;
    int64_t userId = 0;
    std::string userName;
    std::optional<std::string> words;  // the recovery phrase, words split by single spaces
    static void Map(engine::JsonMapper<WalletRegisterResultData>& m);
  };
  struct WalletLoginData {
    int64_t loginTime = 0;
    int64_t refreshTime = 0;
    int64_t expiresIn = 0;
    std::string walletAddress;
    std::string token;
    int64_t userId = 0;
    std::string userName = "";
    std::string email = "";
    static void Map(engine::JsonMapper<WalletLoginData>& m);
    User::EmailLoginData toLoginData() const;
    WalletRegisterResultData toWalletRegisterResultData(const std::string& words) const;
  };
  struct WalletBlanceData {
    std::string asset;
    std::string balance;
    int64_t updateTime = 0;
    std::string icon;
    std::string toUsd;
    // The chain's own coin (gas): shown, never moved in the game, and with no dollar value.
    bool native = false;
    static void Map(engine::JsonMapper<WalletBlanceData>& m);
  };

  using WalletRegisterResult = ServiceResult<WalletRegisterResultData>;
  using WalletLoginResult = ServiceResult<WalletLoginData>;
  using WalletRefreshTokenResult = ServiceResult<WalletLoginData>;
  using WalletBlanceResult = ServiceResult<std::vector<WalletBlanceData>>;
  using WalletExportKeyResult = ServiceResult<std::string>;

  static std::string Wallet_Register_URL();
  static std::string Wallet_Create_URL();
  static std::string Wallet_Login_URL();
  static std::string Wallet_RefreshToken_URL();
  static std::string Wallet_Balance_URL();
  static std::string Wallet_ExportKey_URL();

  // A key that cannot be read, or a payload it cannot encrypt, sends nothing and calls back with none.
  void Wallet_Register(int gid, ResultCallback<WalletRegisterResult> callback, engine::Component* host = nullptr);
  void Wallet_Create(ResultCallback<WalletRegisterResult> callback, engine::Component* host = nullptr);
  void Wallet_Login(const std::string& words, ResultCallback<WalletLoginResult> callback,
                    engine::Component* host = nullptr);
  void Wallet_RefreshToken(ResultCallback<WalletRefreshTokenResult> callback, engine::Component* host = nullptr);
  void Wallet_Balance(ResultCallback<WalletBlanceResult> callback, engine::Component* host = nullptr);
  void Wallet_ExportKey(ResultCallback<WalletExportKeyResult> callback, engine::Component* host = nullptr);

  // The registration payload: compact JSON of the country code and the standard-time offset.
  static std::string RegisterPayloadJson(const std::string& countryCode, const std::string& timezone);
  // "+hh:mm" / "-hh:mm" of a base offset from UTC in seconds (daylight saving left out by the caller).
  static std::string TimezoneText(long offsetSeconds);
  // The local zone's standard-time offset from UTC, in seconds.
  static long StandardOffsetSeconds();
  // RSA PKCS #1 v1.5 under the XML key, Base64 of the cipher; none when the key is unreadable.
  static std::optional<std::string> EncryptPayload(const std::string& json, const std::string& xmlKey);

 private:
  friend class Singleton<Wallet>;
  Wallet() = default;
};

}  // namespace NFT::API
