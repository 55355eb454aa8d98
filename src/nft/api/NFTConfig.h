#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/net/JsonMap.h"

namespace NFT {

// The NFT settings, read once from the text resource "NFT_Config". The base addresses, the test
// key and the trusted certificate are settings of our own beside the fields the game names.
class NFTConfig {
 public:
  int Android_id = 0;
  std::string Android_RSAKey;
  int IOS_id = 0;
  std::string IOS_RSAKey;
  std::string linktree;
  std::string telegram;
  std::string twitter;
  std::string discord;
  int64_t Version = 0;
  std::string ProductionUrl;
  std::string TestUrl;
  std::string TestRSAKey;
  // PEM of an authority that NFT requests trust besides the system's store; empty for none.
  std::string TrustedCertificate;

  static void Map(engine::JsonMapper<NFTConfig>& m);

  // The cached settings; all empty when the resource is missing or unreadable (one error line).
  static const NFTConfig& Instance();
  // False when "NFT_Config" could not be read: the NFT layer stays off.
  static bool Loaded();
  // Reads the resource again on the next Instance() (tests and a change of content roots).
  static void Reset();

  static constexpr int kTestId = 1011;
  static constexpr const char* kResource = "NFT_Config";

  // Where the test flag comes from: the game's start-up object hands this in (none: false).
  static void SetTestFlag(std::function<bool()> source);
  // Follow the test flag each time they are read.
  static std::string RootUrl();
  // A link of the content: one that starts with "/" is a page of the service the client talks
  // to (RootUrl()'s scheme, host and port, then the link); anything else is kept as it is.
  static std::string ServiceLink(const std::string& link);
  static int Id();
  static std::string RSAKey();
};

}  // namespace NFT
