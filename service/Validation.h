#pragma once
// The service's checks of outside text, written once: requests' fields (through Call's readers),
// the registration payload, picture names and the command line all use these.
#include <optional>
#include <string_view>

namespace nftservice {

inline constexpr std::string_view kDigitChars = "0123456789";
inline constexpr std::string_view kLetterChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view kLowerChars = "abcdefghijklmnopqrstuvwxyz";

// Valid UTF-8 without control characters. Overlong forms, surrogates and code points past
// U+10FFFF are not UTF-8: the JSON writer refuses them, so a reply that quotes one would fail.
bool PlainText(std::string_view s);
// The number of code points of valid UTF-8.
size_t CodePoints(std::string_view s);

// `min` to `max` characters, each one of `alphabet` or of `more`.
bool MadeOf(std::string_view s, std::string_view alphabet, size_t min, size_t max, std::string_view more = {});

// 1 to `maxDigits` ASCII digits (at most 18), as a number; nothing else (no sign, no blank).
std::optional<long long> Digits(std::string_view s, size_t maxDigits);

// local@domain.tld: at most 254 characters, a local part of at most 64.
bool PlausibleEmail(std::string_view s);
// "+HH:MM" or "-HH:MM", from -12:00 to +14:00.
bool TimeZoneOffset(std::string_view s);
// Plain text of 1 to `maxChars` code points with something visible in it, and no line breaks
// (U+0085, U+2028, U+2029) or marks that reorder the text around it.
bool DisplayName(std::string_view s, size_t maxChars);

}  // namespace nftservice
