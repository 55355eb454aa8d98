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

// The VXT balance line of the earnings screen: 17000 gives "17000=$1.700".
std::string VxtWithDollars(float raw);

}  // namespace NFT::Format
