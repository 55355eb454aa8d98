/*
 * Names the analytics events of the NFT layer and gives the first group a method each. Those
 * methods all end in Log(), which passes the text on to the sink set with SetSink(). The names in
 * Logs have no such methods and are given to Log() directly. An event is nothing but its text, so
 * two events differ only by their strings.
 */
#pragma once
#include <functional>
#include <string>

#include "src/core/MonoSingleton.h"

namespace NFT {

// The analytics design events of the NFT layer: each goes out with its text as the event id.
class NFTLog : public Singleton<NFTLog> {
 public:
  // These strings are what goes out; renaming a constant is harmless to the events, while editing
  // its text makes a different event.
  static constexpr const char* Register = "NFT:Register";
  static constexpr const char* Login = "NFT:Login";
  static constexpr const char* MissionComplete = "NFT:Mission_Complete";
  static constexpr const char* ClickDetails = "NFT:Click_Details";
  static constexpr const char* EnterDetails = "NFT:Enter_Details";
  static constexpr const char* ClickJoin = "NFT:Click_Join";
  static constexpr const char* EnterBindEmail = "NFT:Enter_BindEmail";
  static constexpr const char* ClickBindEmail = "NFT:Click_BindEmail";
  static constexpr const char* ClickGetReward = "NFT:Click_GetReward";
  static constexpr const char* ClickResultGet = "NFT:Click_ResultGet";
  static constexpr const char* ClickRecordGetNow = "NFT:Click_RecordGetNow";
  static constexpr const char* ClickRecordCopyCode = "NFT:Click_RecordCopyCode";
  static constexpr const char* ClickRecordTelgram = "NFT:Click_RecordTelgram";

  void LogLogin() { Log(Login); }
  void LogRegister() { Log(Register); }
  // The level becomes one more part after a colon: level 12 sends "NFT:Mission_Complete:12", so
  // each level has an event id of its own. The std::string is needed because two plain character
  // pointers cannot be joined with +.
  void LogMissionComplete(int level) { Log(std::string(MissionComplete) + ":" + std::to_string(level)); }
  void LogEnterDetails() { Log(EnterDetails); }
  void LogClickDetails() { Log(ClickDetails); }
  void LogEnterBindEmail() { Log(EnterBindEmail); }
  void LogClickBindEmail() { Log(ClickBindEmail); }
  void LogClickGetReward() { Log(ClickGetReward); }
  void LogResultGetClick() { Log(ClickResultGet); }
  void LogClickRecordGet() { Log(ClickRecordGetNow); }
  // Sends the fixed name only; the copied code is not part of the event.
  void LogClickRecordCopyCode() { Log(ClickRecordCopyCode); }
  void LogClickRecordTelgram() { Log(ClickRecordTelgram); }
  void Log(const std::string& str);
  // Where the events go: the game's analytics front hands this in at start-up (none: dropped).
  static void SetSink(std::function<void(const std::string&)> sink);

 private:
  // The base template needs this to reach the private constructor when it creates the instance.
  friend class Singleton<NFTLog>;
  NFTLog() = default;
};

// Event names for NFTLog::Log.
struct Logs {
  // In this group the text is "NFT:" followed by the constant's own name, so keep the two in step
  // when adding one.
  static constexpr const char* Register_Enter_finish = "NFT:Register_Enter_finish";
  static constexpr const char* Register_CreateWallet_click = "NFT:Register_CreateWallet_click";
  static constexpr const char* Register_ImportWallet_click = "NFT:Register_ImportWallet_click";
  // This event and the next say only that something was copied; neither the address nor the secret
  // is in the text.
  static constexpr const char* Register_CopyWalletAdress_click = "NFT:Register_CopyWalletAdress_click";
  static constexpr const char* Register_CopyWalletSecret_click = "NFT:Register_CopyWalletSecret_click";
  static constexpr const char* Register_CreateWallet_finish = "NFT:Register_CreateWallet_finish";
  static constexpr const char* Register_ImportWallet_finish = "NFT:Register_ImportWallet_finish";
  static constexpr const char* Main_HeadIcon_click = "NFT:Main_HeadIcon_click";
  static constexpr const char* Main_Activity_click = "NFT:Main_Activity_click";
  static constexpr const char* Main_GameStart_click = "NFT:Main_GameStart_click";
  static constexpr const char* Main_GetCard_click = "NFT:Main_GetCard_click";
  static constexpr const char* Wallet_BindEmail_click = "NFT:Wallet_BindEmail_click";
  static constexpr const char* Wallet_ViewAssets_click = "NFT:Wallet_ViewAssets_click";
  static constexpr const char* Wallet_SellNft_click = "NFT:Wallet_SellNft_click";
  // The leading word keeps like actions apart: this one and Wallet_BindEmail_click are counted as
  // two events, and the ending separates a click from a finish.
  static constexpr const char* Email_BindEmail_click = "NFT:Email_BindEmail_click";
  static constexpr const char* Email_BindEmail_finish = "NFT:Email_BindEmail_finish";
  static constexpr const char* Email_CopySecret_click = "NFT:Email_CopySecret_click";
  static constexpr const char* Email_Join_click = "NFT:Email_Join_click";
  static constexpr const char* Activity_Twitter_click = "NFT:Activity_Twitter_click";
  static constexpr const char* Activity_Telegram_click = "NFT:Activity_Telegram_click";
  static constexpr const char* Activity_Discord_click = "NFT:Activity_Discord_click";
  static constexpr const char* Result_SellNft_click = "NFT:Result_SellNft_click";
  static constexpr const char* Result_Activity_finish = "NFT:Result_Activity_finish";
};

}  // namespace NFT
