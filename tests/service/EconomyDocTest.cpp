// docs/nft-service.md's economy table states the numbers the operations use.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "service/Economy.h"

using namespace nftservice;

namespace {

// The table rows of the economy section: lines that start with "|".
std::vector<std::string> EconomyRows() {
  // The path is relative, so the test must run from the directory that holds docs/. A file that
  // can't be opened gives no rows, which the test's first assertion reports.
  std::ifstream in("docs/nft-service.md");
  std::vector<std::string> rows;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    // Each second-level heading sets the flag afresh, so the next one ends the section. A "### "
    // heading leaves it alone, since its third character is not a space.
    if (line.rfind("## ", 0) == 0) inSection = line == "## The economy";
    if (inSection && line.rfind("|", 0) == 0) rows.push_back(line);
  }
  return rows;
}

// The first row whose first cell starts with head wins. A missing row comes back as a message, so
// the caller's search fails and prints which head was absent.
std::string Row(const std::vector<std::string>& rows, const std::string& head) {
  for (const auto& r : rows)
    if (r.rfind("| " + head, 0) == 0) return r;
  return "(no row " + head + ")";
}

// Picks the largest unit that divides ms evenly: 90 minutes gives "90 minutes", not "1.5 hours",
// and 90 seconds gives "90 s".
std::string Duration(long long ms) {
  if (ms % kMsPerHour == 0) return std::to_string(ms / kMsPerHour) + (ms == kMsPerHour ? " hour" : " hours");
  if (ms % (60 * kMsPerSecond) == 0) return std::to_string(ms / (60 * kMsPerSecond)) + " minutes";
  return std::to_string(ms / kMsPerSecond) + " s";
}

std::string Vxt(long long units) { return FormatAmount(units, kVxtDecimals) + " VXT"; }

}  // namespace

TEST(EconomyDoc, TheTableStatesTheServicesNumbers) {
  const auto rows = EconomyRows();
  ASSERT_FALSE(rows.empty()) << "docs/nft-service.md has no economy table";
  const Rules rules;
  const HippoKind welcome = WelcomeHippo();
  std::string days;
  for (long long r : kCheckInRewards) days += (days.empty() ? "" : ", ") + std::to_string(r);
  // Each pair is a row's opening text and a text that row must contain. The bar in "welcome |"
  // closes the cell, which keeps it from matching the "welcome hippo" row.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"welcome |", Vxt(rules.welcomeVxt) + " to spend"},
      {"welcome hippo", "efficiency " + std::to_string(welcome.effLo) + "–" + Vxt(welcome.effHi) + ", health " +
                            std::to_string(welcome.healthDays) + " days, stamina " + std::to_string(welcome.stamina)},
      {"\"game:earnedCalculation\"", "costs " + std::to_string(rules.staminaPerLevel) + " stamina"},
      {"once per level", "one payout per " + Duration(rules.levelMs)},
      {"stamina", "one point back every " + Duration(rules.staminaRegenMs)},
      {"\"game:buyRemoveAds\"", Vxt(kRemoveAdsPrice) + " once"},
      {"\"CheckIn7Days\" (task " + std::to_string(kCheckInTaskId) + ")",
       "one check-in per " + std::to_string(rules.checkInGapMs / kMsPerHour) + " h; days 1–" +
           std::to_string(kCheckInDays) + " pay " + days + " VXT"},
      {"\"assets:exchangeRate\"", "\"" + FormatAmount(kUsdcPerDollar / kVxtPerDollar, kUsdcDecimals) + "\" (" +
                                      Vxt(kVxtPerDollar) + " are one dollar)"},
      {"\"withdraw:queryFee\"", std::to_string(kWithdrawFeePercent) + " % of the amount, at least " +
                                    FormatAmount(kWithdrawFeeLeast, kUsdcDecimals) + " USDC"},
  };
  // The bars tie the price to the start of its cell and the cool-down to the end of its own, so a
  // longer number can't match by accident.
  for (const auto& p : kProducts) {
    const std::string head = "\"" + std::string(p.name) + "\" (product " + p.id + ")";
    expected.push_back({head, "| " + FormatAmount(p.price, AssetDecimals(p.currency)) + " " + p.currency + ", "});
    expected.push_back({head, "cool-down " + Duration(p.coolDownMs) + " |"});
  }
  for (const auto& [head, text] : expected) {
    SCOPED_TRACE(head);
    EXPECT_NE(Row(rows, head).find(text), std::string::npos) << Row(rows, head) << "\nwants: " << text;
  }
}
