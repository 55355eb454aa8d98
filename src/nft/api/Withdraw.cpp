/*
 * Sends the asset and withdrawal requests of the NFT service, with reading done by GET and changes
 * by POST. Every operation goes out with Auth::Token, so a login has to come first. The balance
 * query is the one that leaves something behind, in NFTServer's BlanceData; the others hand their
 * mapped reply to the callback alone. Amounts and asset names are sent exactly as given, so a
 * caller has to check and normalise them beforehand.
 */
#include "src/nft/api/Withdraw.h"

#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"

namespace NFT::API {

void Withdraw::WithdrawAssetsBalanceData::Map(engine::JsonMapper<WithdrawAssetsBalanceData>& m) {
  // The keys are the field names of the service's JSON and must match it letter for letter, while
  // the member names could change freely. The same goes for the maps below.
  m("assetsType", &WithdrawAssetsBalanceData::assetsType)("balance", &WithdrawAssetsBalanceData::balance)(
      "order", &WithdrawAssetsBalanceData::order)("free", &WithdrawAssetsBalanceData::free)(
      "freeze", &WithdrawAssetsBalanceData::freeze)("icon", &WithdrawAssetsBalanceData::icon)(
      "toUsd", &WithdrawAssetsBalanceData::toUsd);
}
void Withdraw::WithdrawQueryFeeData::Map(engine::JsonMapper<WithdrawQueryFeeData>& m) {
  m("amount", &WithdrawQueryFeeData::amount)("asset", &WithdrawQueryFeeData::asset);
}
void Withdraw::WithdrawApplyData::Map(engine::JsonMapper<WithdrawApplyData>& m) {
  // The amount is a whole number in this reply, whereas WithdrawUserRecordsData maps the same key
  // as text. The two types cannot share one map.
  m("withdrawId", &WithdrawApplyData::withdrawId)("userId", &WithdrawApplyData::userId)(
      "withdrawTime", &WithdrawApplyData::withdrawTime)("amount", &WithdrawApplyData::amount)(
      "assetsType", &WithdrawApplyData::assetsType)("status", &WithdrawApplyData::status);
}
void Withdraw::WithdrawUserRecordsData::Map(engine::JsonMapper<WithdrawUserRecordsData>& m) {
  m("withdrawId", &WithdrawUserRecordsData::withdrawId)("userId", &WithdrawUserRecordsData::userId)(
      "withdrawTime", &WithdrawUserRecordsData::withdrawTime)("amount", &WithdrawUserRecordsData::amount)(
      "assetsType", &WithdrawUserRecordsData::assetsType)("status", &WithdrawUserRecordsData::status)(
      "unread", &WithdrawUserRecordsData::unread)("description", &WithdrawUserRecordsData::description);
}
void Withdraw::WithdrawUserRecordsList::Map(engine::JsonMapper<WithdrawUserRecordsList>& m) {
  // The entries of the list are read through WithdrawUserRecordsData's own map.
  m("count", &WithdrawUserRecordsList::count)("list", &WithdrawUserRecordsList::list);
}

// As with the wallet addresses, nothing is put between root and name, so RootUrl() supplies the
// separator.
std::string Withdraw::Withdraw_AssetsBalance_URL() { return NFTConfig::RootUrl() + "assets:balance"; }
std::string Withdraw::Withdraw_AssetsExchangeRate_URL() { return NFTConfig::RootUrl() + "assets:exchangeRate"; }
std::string Withdraw::Withdraw_AssetsExchange_URL() { return NFTConfig::RootUrl() + "assets:exchange"; }
std::string Withdraw::Withdraw_QueryFee_URL() { return NFTConfig::RootUrl() + "withdraw:queryFee"; }
std::string Withdraw::Withdraw_Apply_URL() { return NFTConfig::RootUrl() + "withdraw:apply"; }
std::string Withdraw::Withdraw_UserRecords_URL() { return NFTConfig::RootUrl() + "withdraw:userRecords"; }
std::string Withdraw::Withdraw_UpdateUnread_URL() { return NFTConfig::RootUrl() + "withdraw:updateUnread"; }

std::string Withdraw::JoinIds(const std::vector<std::string>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    // The comma goes in front of each id but the first, so none is left at the end: "7" and "12"
    // give "7,12", and a single id stays as it is. Ids are not escaped, so one that contains a
    // comma would read as two.
    if (i) out += ',';
    out += ids[i];
  }
  return out;
}

void Withdraw::Withdraw_AssetsBalance(ResultCallback<WithdrawAssetsBalanceResult> callback, engine::Component* host) {
  Get<WithdrawAssetsBalanceResult>(
      Withdraw_AssetsBalance_URL(), {}, Auth::Token, host, std::move(callback),
      [](WithdrawAssetsBalanceResult& r, const std::string&) { NFTServer::Instance()->SetBlanceData(r); });
}

void Withdraw::Withdraw_AssetsExchangeRate(const std::string& from, const std::string& to,
                                           ResultCallback<WithdrawAssetsExchangeRateResult> callback,
                                           engine::Component* host) {
  // The reply's data is the rate as text. It is not kept, so each caller that needs it asks again.
  Get<WithdrawAssetsExchangeRateResult>(Withdraw_AssetsExchangeRate_URL(), {{"from", from}, {"to", to}}, Auth::Token,
                                        host, std::move(callback));
}

void Withdraw::Withdraw_AssetsExchange(const std::string& from, const std::string& amount, const std::string& to,
                                       ResultCallback<WithdrawAssetsExchangeResult> callback, engine::Component* host) {
  // No keep step here: BlanceData still shows the amounts from before the exchange. Call
  // Withdraw_AssetsBalance afterwards to bring it up to date.
  Post<WithdrawAssetsExchangeResult>(Withdraw_AssetsExchange_URL(), {{"from", from}, {"amount", amount}, {"to", to}},
                                     Auth::Token, host, std::move(callback));
}

void Withdraw::Withdraw_QueryFee(const std::string& asset, const std::string& amount,
                                 ResultCallback<WithdrawQueryFeeResult> callback, engine::Component* host) {
  // Takes the same asset and amount as Withdraw_Apply, but as a GET that requests no withdrawal.
  // The reply names the fee and the asset it is counted in.
  Get<WithdrawQueryFeeResult>(Withdraw_QueryFee_URL(), {{"asset", asset}, {"amount", amount}}, Auth::Token, host,
                              std::move(callback));
}

void Withdraw::Withdraw_Apply(const std::string& asset, const std::string& amount,
                              ResultCallback<WithdrawApplyResult> callback, engine::Component* host) {
  // The withdrawal itself. As after an exchange, BlanceData stays unchanged until the balance is
  // queried again.
  Post<WithdrawApplyResult>(Withdraw_Apply_URL(), {{"asset", asset}, {"amount", amount}}, Auth::Token, host,
                            std::move(callback));
}

void Withdraw::Withdraw_UserRecords(const std::vector<std::string>& ids, const std::string&,
                                    ResultCallback<WithdrawUserRecordsResult> callback, engine::Component* host) {
  // The ids travel as one field. An empty list still sends the request, with "ids" empty.
  Get<WithdrawUserRecordsResult>(Withdraw_UserRecords_URL(), {{"ids", JoinIds(ids)}}, Auth::Token, host, std::move(callback));
}

void Withdraw::Withdraw_UpdateUnread(const std::vector<std::string>& ids, const std::string&,
                                     ResultCallback<WithdrawUpdateUnreadResult> callback, engine::Component* host) {
  // Sends the ids in the same joined form as Withdraw_UserRecords, but as a POST because it
  // changes the records' unread state. The reply's data is a bare number rather than a record.
  Post<WithdrawUpdateUnreadResult>(Withdraw_UpdateUnread_URL(), {{"ids", JoinIds(ids)}}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
