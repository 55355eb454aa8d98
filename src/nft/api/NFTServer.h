#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/net/HttpClient.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/User.h"
#include "src/nft/api/Wallet.h"
#include "src/nft/api/Withdraw.h"

namespace NFT {

// The NFT service client: every GET and POST, the login state and the saved wallet. The screens
// that follow its replies at start-up and after a level are in src/nft/screens/StartUp.h.
class NFTServer : public MonoSingleton<NFTServer> {
  ENGINE_COMPONENT(NFTServer)
 public:
  using TextCallback = std::function<void(std::optional<std::string>)>;
  using WalletRecord = API::Wallet::WalletRegisterResult;
  using Login = API::User::EmailLoginData;
  using Balance = API::Withdraw::WithdrawAssetsBalanceResult;

  static constexpr const char* kWalletKey = "NFT_WalletData";

  // Transport, on `host`: the callback gets the body, or none when the request failed (one
  // error line). A token goes out as the bare "authorization" header.
  static void Get(engine::Component& host, const std::string& url, engine::HttpFields datas, TextCallback callback,
                  const std::optional<std::string>& token);
  static void Post(engine::Component& host, const std::string& url, engine::HttpFields datas, TextCallback callback,
                   const std::optional<std::string>& token);
  // One operation's request: host none means this client; an operation that needs the token
  // while nobody is logged in calls back with none at once and sends nothing.
  static void Send(engine::HttpMethod method, const std::string& url, engine::HttpFields fields, bool withToken,
                   engine::Component* host, TextCallback callback);

  // The stored wallet record, read lazily (and moved out of plain settings on first access).
  const std::optional<WalletRecord>& WalletData();
  void SetWalletData(std::optional<WalletRecord> value) { _walletData = std::move(value); }
  const std::optional<Login>& LoginData() const { return _loginData; }
  void SetLoginData(std::optional<Login> value) { _loginData = std::move(value); }
  const std::optional<Balance>& BlanceData() const { return _blanceData; }
  void SetBlanceData(std::optional<Balance> value) { _blanceData = std::move(value); }
  // Writes the record's text to the protected store at once.
  static bool StoreWalletRecord(const std::string& text);

  // Log-out: the wallet record, the login and the balance are gone.
  void Clear();

  // --no-nft: the start-up check calls back with false at once and opens no screen.
  static void SetOff(bool off) { s_off = off; }
  static bool off() { return s_off; }

 private:
  std::optional<WalletRecord> _walletData;
  std::optional<Login> _loginData;
  std::optional<Balance> _blanceData;
  static inline bool s_off = false;
};

}  // namespace NFT
