// The receive screen's QR code reads back as the address it was made of, and the address is set
// out in even groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/Texture.h"
#include "src/nft/screens/QrPicture.h"
#include "tests/common/TestWorld.h"

namespace {

// What zbarimg reads in a picture (its data only), or "" when it reads nothing.
std::string Read(const std::string& png) {
  std::string out;
  FILE* p = popen(("zbarimg --quiet --raw '" + png + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(ReceiveCode, TheCodeReadsBackAsItsAddressAndDiffersPerWallet) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zbarimg (zbar-tools)";
  testing_support::TempDir dir;
  const std::string addresses[] = {"0x6A81D5c8F8A5E646Da3FEA70cc886aE9A311af4c",
                                   "0x8D695CC5C62Ad3304197cA9c3bfC00eE7FE1EF70"};
  std::shared_ptr<engine::Texture> codes[2];
  for (int i = 0; i < 2; ++i) {
    codes[i] = NFT::qr::Picture(addresses[i]);
    ASSERT_TRUE(codes[i]);
    EXPECT_EQ(codes[i]->width(), codes[i]->height());
    const std::string png = (dir / ("code" + std::to_string(i) + ".png")).string();
    ASSERT_TRUE(codes[i]->WritePng(png));
    EXPECT_EQ(Read(png), addresses[i]);
  }
  int differ = 0;
  for (int y = 0; y < codes[0]->height(); ++y)
    for (int x = 0; x < codes[0]->width(); ++x) differ += codes[0]->GetPixel(x, y).r != codes[1]->GetPixel(x, y).r;
  EXPECT_GT(differ, 1000);
  EXPECT_FALSE(NFT::qr::Picture("")) << "no address, no code";
}

TEST(ReceiveCode, TheAddressWrapsInEvenGroups) {
  const std::pair<const char*, const char*> cases[] = {
      {"0x6A81D5c8F8A5E646Da3FEA70cc886aE9A311af4c", "0x6A81 D5c8 F8A5 E646 Da3F\nEA70 cc88 6aE9 A311 af4c"},
      {"abcdefgh", "abcd efgh"},
      {"", ""},
  };
  for (auto [address, shown] : cases) EXPECT_EQ(NFT::qr::Grouped(address), shown) << address;
}

}  // namespace
