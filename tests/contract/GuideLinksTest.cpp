// The game's guide links, as the client builds them from the overlay the real service wrote,
// reach that service's pages.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTTips.h"
#include "tests/service/ServiceHarness.h"

namespace {

// Goes through the whole guide list over live requests, so an entry added to the list is checked
// without a change here.
TEST(ContractGuide, EachGuideLinkTheClientOpensIsAPageOfTheServiceItIsSetUpFor) {
  service_test::Harness h;
  // The harness's client folder is listed ahead of the default root. The cache and the config are
  // cleared after the switch, so that nothing read under earlier roots decides the links.
  engine::Resources::SetRoots({h.dir() / "client", engine::Resources::DefaultRoot()});
  engine::Resources::ClearCache();
  NFT::NFTConfig::Reset();
  const auto& guides = NFT::GuideFlowConfig::Instance().GameList;
  ASSERT_FALSE(guides.empty());
  const std::string origin = h.service().Origin();
  for (const auto& entry : guides) {
    SCOPED_TRACE(entry.name);
    const std::string url = NFT::NFTConfig::ServiceLink(entry.url);
    // A prefix test: rfind from position 0 can match only at the start. The slash keeps an origin
    // ending in port 80 from matching one ending in 8080, and substr below relies on the match.
    ASSERT_EQ(url.rfind(origin + "/", 0), 0u) << url;
    auto page = h.Raw(url.substr(origin.size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  }
  // Roots, cache and config are process-wide, so they are put back for the tests that follow.
  engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
  engine::Resources::ClearCache();
  NFT::NFTConfig::Reset();
}

}  // namespace
