#pragma once
// Number texts of the NFT screens: the money rule (10000 raw VXT are one dollar) and the
// general, "0.000" and whole-number forms the screens print amounts in. Money is worked out
// on its decimal text, never through a float, so a large or odd amount shows exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NFT::Format {

// 10000 raw VXT are one dollar: the dollar value is the raw amount with its point moved four places.
constexpr int kVxtDollarShift = 4;

// The whole text as a number, or none ("", "abc", "1.5x", "nan" and out-of-range texts).
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// General form: the shortest of fixed or scientific notation, trailing zeros dropped;
// 7 significant digits for a float, 15 for a double ("25", "0.25", "1.234568E+07").
std::string General(float v);
std::string General(double v);
// Three decimals, "0.000".
std::string Fixed3(float v);

// Amounts go to the service as decimal text, never through a float: "12.345678" stays that.
constexpr int kUsdcDecimals = 6;
constexpr int kVxtDecimals = 0;
// A typed amount as the text that is sent: an optional "-" (the service answers for it), digits
// with at most one point and at most `decimals` places after it, the integer part without its
// leading zeros ("007.50" gives "7.50", ".5" gives "0.5", "5." gives "5"); none for anything
// else ("", "abc", "1e3", " 1", "1,5", more places).
std::optional<std::string> Amount(std::string_view typed, int decimals);
// -1, 0 or 1 as `a` is below, equal to or above `b`; both texts as Amount gives them.
int CompareAmounts(std::string_view a, std::string_view b);
// `typed` without the places beyond `decimals` when it is a number ("1.1234567" gives
// "1.123456" for 6); anything else as it is.
std::string KeepPlaces(std::string_view typed, int decimals);

// Decimal text (a "-", digits, at most one point; any number of places) divided by 10^shift and
// rounded half away from zero to `places` decimals, worked out digit by digit: "123456789"
// with 4 and 3 gives "12345.679". None for anything else ("", "abc", "1e3", " 1").
std::optional<std::string> Scaled(std::string_view text, int shift, int places);
// The exact sum of decimal texts (as Scaled reads them), without trailing zeros of its places:
// "2.5" and "300.25" give "302.75", "0.1" and "0.2" give "0.3"; an empty list gives "0". None
// when a text is not a number.
std::optional<std::string> Sum(const std::vector<std::string>& texts);
// A raw VXT balance text in dollars with `places` decimals: "17000" gives "1.700" for 3.
std::optional<std::string> VxtDollars(std::string_view raw, int places);
// The VXT balance line of the earnings screen: "17000" gives "17000=$1.700"; none for a
// balance that is not a number.
std::optional<std::string> VxtWithDollars(std::string_view raw);

}  // namespace NFT::Format
