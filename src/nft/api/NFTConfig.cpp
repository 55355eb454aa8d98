/*
 * Loads the NFT settings from a text resource on first use and answers which address, id and key
 * are in force. Most lookups go through Instance() and its single cached object. RootUrl(), Id()
 * and RSAKey() ask the flag source on each call, so a changed flag takes effect without a Reset().
 */
#include "src/nft/api/NFTConfig.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace NFT {

namespace {

struct Cache {
  std::unique_ptr<NFTConfig> config;
  bool loaded = false;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

std::function<bool()>& TestFlagSource() {
  static std::function<bool()> source;
  return source;
}

bool TestFlag() {
  const std::function<bool()>& source = TestFlagSource();
  // The source is tested first because calling an empty std::function throws.
  return source && source();
}

// This build runs on desktops; the iOS fields are carried for the service's sake.
constexpr bool kIsIOS = false;

}  // namespace

void NFTConfig::Map(engine::JsonMapper<NFTConfig>& m) {
  m("Android_id", &NFTConfig::Android_id)("Android_RSAKey", &NFTConfig::Android_RSAKey)("IOS_id", &NFTConfig::IOS_id)(
      "IOS_RSAKey", &NFTConfig::IOS_RSAKey)("linktree", &NFTConfig::linktree)("telegram", &NFTConfig::telegram)(
      "twitter", &NFTConfig::twitter)("discord", &NFTConfig::discord)("Version", &NFTConfig::Version)(
      "ProductionUrl", &NFTConfig::ProductionUrl)("TestUrl", &NFTConfig::TestUrl)("TestRSAKey", &NFTConfig::TestRSAKey)(
      "TrustedCertificate", &NFTConfig::TrustedCertificate);
}

const NFTConfig& NFTConfig::Instance() {
  Cache& c = TheCache();
  if (c.config) return *c.config;
  // Defaults enter the cache before the read, so a failed load is remembered too: later calls
  // return early and neither read nor log again until Reset().
  c.config = std::make_unique<NFTConfig>();
  auto text = engine::Resources::LoadText(kResource);
  std::optional<NFTConfig> read;
  if (text) read = engine::JsonMap::Read<NFTConfig>(text->text);
  if (read) {
    *c.config = std::move(*read);
    c.loaded = true;
  } else {
    // A missing resource has had its error line from Resources already.
    engine::Log::Write(
        text ? engine::LogLevel::Error : engine::LogLevel::Info,
        std::string(kResource) + (text ? " is not readable NFT settings" : " is missing") + ": the NFT layer is off");
  }
  return *c.config;
}

bool NFTConfig::Loaded() {
  Instance();
  return TheCache().loaded;
}

void NFTConfig::Reset() {
  // Destroys the settings object, so a reference kept from an earlier Instance() is no longer
  // valid.
  TheCache().config.reset();
  TheCache().loaded = false;
}

void NFTConfig::SetTestFlag(std::function<bool()> source) { TestFlagSource() = std::move(source); }

std::string NFTConfig::RootUrl() { return TestFlag() ? Instance().TestUrl : Instance().ProductionUrl; }

std::string NFTConfig::ServiceLink(const std::string& link) {
  // A link starting with "//" names its own host, so it is not joined to the root.
  if (!link.starts_with("/") || link.starts_with("//")) return link;
  const std::string root = RootUrl();
  const size_t scheme = root.find("://");
  if (scheme == std::string::npos) return link;  // no service: the opener refuses the bare path
  return root.substr(0, root.find('/', scheme + 3)) + link;
}

int NFTConfig::Id() {
  if (TestFlag()) return kTestId;
  return kIsIOS ? Instance().IOS_id : Instance().Android_id;
}

std::string NFTConfig::RSAKey() {
  if (TestFlag()) return Instance().TestRSAKey;
  return kIsIOS ? Instance().IOS_RSAKey : Instance().Android_RSAKey;
}

}  // namespace NFT
