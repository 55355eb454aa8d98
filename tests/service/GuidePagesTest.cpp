// The guide's pages at /guide/: every link of the game's guide list answers a page, the pages'
// own links lead to pages, and no other name reaches anything.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "tests/service/ServiceHarness.h"

using namespace service_test;

namespace {

// The links of the guide list the game ships.
std::vector<std::string> GuideLinks() {
  std::ifstream in("resources/GUIDEFLOWConfig/GuideFlowConfig.json");
  std::vector<std::string> links;
  if (!in) return links;
  const json list = json::parse(in);
  for (const json& entry : list["GameList"]) links.push_back(entry["url"]);
  return links;
}

TEST(GuidePages, EveryLinkOfTheGamesGuideIsAPageAndThePagesLinkOnlyToPages) {
  Harness h;
  std::vector<std::string> links = GuideLinks();
  ASSERT_FALSE(links.empty());
  links.push_back("/guide/");
  std::set<std::string> seen;
  while (!links.empty()) {
    const std::string path = links.back();
    links.pop_back();
    if (!seen.insert(path).second) continue;
    SCOPED_TRACE(path);
    ASSERT_EQ(path.rfind("/guide/", 0), 0u) << "the guide's links stay on the service";
    auto r = h.Raw(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
    if (path.ends_with(".css")) {
      EXPECT_EQ(r->get_header_value("Content-Type"), "text/css; charset=utf-8");
      continue;
    }
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(r->body.find("<meta name=\"viewport\""), std::string::npos) << "readable on a phone";
    EXPECT_NE(r->body.find("<h1>"), std::string::npos);
    // Relative links, resolved against the page's folder.
    static const std::regex href(R"re((?:href|src)="([^"]*)")re");
    for (std::sregex_iterator m(r->body.begin(), r->body.end(), href), end; m != end; ++m) {
      std::string link = (*m)[1];
      ASSERT_EQ(link.find(':'), std::string::npos) << link << ": a guide page links only to the guide";
      links.push_back("/guide/" + (link == "./" ? "" : link));
    }
  }
  for (const char* page : {"/guide/wallet", "/guide/phrase", "/guide/hippos", "/guide/withdraw", "/guide/guide.css"})
    EXPECT_TRUE(seen.count(page)) << page << " is reached from the list";
}

TEST(GuidePages, AnUnknownNameIsNotFoundAndNoNameReachesAFile) {
  Harness h;
  for (const char* bad : {"/guide/nothing", "/guide/wallet/", "/guide/Wallet", "/guide/../ca.key", "/guide/%2e%2e/ca.key",
                          "/guide/..%2Fservice.key", "/guide/ca.key", "/guide/nft.sqlite", "/guide/.html",
                          "/guide/wallet.htm", "/guide//etc/passwd", "/guide/guide.css/x"}) {
    SCOPED_TRACE(bad);
    auto r = h.Raw(bad);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(r->body.find("PRIVATE"), std::string::npos);
  }
  // The list without its slash goes to the list, whose relative links need one.
  auto r = h.Raw("/guide");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "/guide/");
}

}  // namespace
