#pragma once
// Number texts of the NFT screens: the money rule (10000 raw VXT are one dollar) and the
// general, "0.000" and whole-number forms the screens print amounts in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace NFT::Format {

constexpr float kRawVxtPerDollar = 10000.0f;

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

// The VXT balance line of the earnings screen: 17000 gives "17000=$1.700".
std::string VxtWithDollars(float raw);

}  // namespace NFT::Format
