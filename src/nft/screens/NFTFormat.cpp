/*
 * Reads, checks, compares and prints the numbers of the NFT screens. Amounts of money stay decimal
 * text throughout: Amount brings typed text into a normal form or refuses it, and Scaled and Sum
 * start from that form and work digit by digit, so no binary rounding enters. CompareAmounts does
 * not normalise and relies on its caller for that. The float and double functions at the top are a
 * separate path for ordinary numbers.
 */
#include "src/nft/screens/NFTFormat.h"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

namespace NFT::Format {

namespace {

// strtod reads the C locale's decimal point, which is "." unless a program changed it.
template <class T, class F>
std::optional<T> Parse(std::string_view text, F convert) {
  // The copy supplies the closing NUL that the C functions need and a string_view does not
  // promise.
  std::string s(text);
  // strtof and strtod skip white space in front by themselves, so it has to be refused before the
  // call.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s.front())) ||
      std::isspace(static_cast<unsigned char>(s.back())))
    return std::nullopt;
  // The C functions set errno on an error but do not clear it, so an old ERANGE would otherwise
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  T v = convert(s.c_str(), &end);
  // Refuses text left over ("12abc"), values out of range ("1e999") and the words "inf" and "nan",
  // which the C functions accept.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

// printf's %G, with the exponent written as the game's texts write it (E+07, E-05).
std::string GeneralDigits(double v, int digits) {
  // Negative zero also equals 0, so it prints without a sign.
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  return buf;
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text) { return Parse<float>(text, std::strtof); }
std::optional<double> ParseDouble(std::string_view text) { return Parse<double>(text, std::strtod); }

// Seven digits hide the noise of a float: 0.1f widens to 0.10000000149 and still prints "0.1".
// Larger values turn to exponents, so 12345678 prints as "1.234568E+07", while the double version
// prints it in full.
std::string General(float v) { return GeneralDigits(static_cast<double>(v), 7); }
std::string General(double v) { return GeneralDigits(v, 15); }

std::string Fixed3(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
  std::string s = buf;
  // A small negative value such as -0.0004 rounds to "-0.000", and the sign is dropped.
  if (s == "-0.000") s = "0.000";
  return s;
}

// Normalises an amount without changing its value: "007.50" gives "7.50", ".5" gives "0.5" and
// "5." gives "5". Zeros at the end and a minus sign stay.
std::optional<std::string> Amount(std::string_view typed, int decimals) {
  std::string_view s = typed;
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  size_t point = s.find('.');
  std::string_view whole = s.substr(0, point);
  std::string_view places = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  auto digits = [](std::string_view d) {
    for (char c : d)
      if (c < '0' || c > '9') return false;
    return true;
  };
  // A second point lands in the places and fails the digit test there. A lone "-" or "." has no
  // digits on either side and is refused too.
  if (!digits(whole) || !digits(places) || (whole.empty() && places.empty())) return std::nullopt;
  // Too many places are refused, not rounded: "1.234" with 2 decimals gives none. KeepPlaces is
  // the function that cuts.
  if (places.size() > static_cast<size_t>(decimals < 0 ? 0 : decimals)) return std::nullopt;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  std::string out = negative ? "-" : "";
  out += whole.empty() ? "0" : std::string(whole);
  if (!places.empty()) out += "." + std::string(places);
  return out;
}

// Gives -1, 0 or 1. Both texts must be in Amount's form: with zeros in front, "007" would count as
// larger than "8" because its whole part is longer.
int CompareAmounts(std::string_view a, std::string_view b) {
  // Text of zeros counts as unsigned, so "-0.00" equals "0".
  auto zero = [](std::string_view s) { return s.find_first_not_of("-0.") == std::string_view::npos; };
  bool na = !a.empty() && a.front() == '-' && !zero(a), nb = !b.empty() && b.front() == '-' && !zero(b);
  if (na != nb) return na ? -1 : 1;
  if (!a.empty() && a.front() == '-') a.remove_prefix(1);
  if (!b.empty() && b.front() == '-') b.remove_prefix(1);
  // Magnitudes: the longer integer part is larger, else digit by digit with the places padded.
  size_t pa = std::min(a.find('.'), a.size()), pb = std::min(b.find('.'), b.size());
  int magnitude = 0;
  if (pa != pb) {
    magnitude = pa < pb ? -1 : 1;
  } else {
    // For "1.5" and "1.25" the places become "50" and "25", and "150" is compared with "125". At
    // equal length, text order is number order.
    std::string fa(a.size() > pa ? a.substr(pa + 1) : ""), fb(b.size() > pb ? b.substr(pb + 1) : "");
    fa.resize(std::max(fa.size(), fb.size()), '0');
    fb.resize(fa.size(), '0');
    int c = std::string(a.substr(0, pa)).append(fa).compare(std::string(b.substr(0, pb)).append(fb));
    magnitude = (c > 0) - (c < 0);
  }
  // Both signs agree by now, so for two negatives the larger magnitude is the smaller number.
  return na ? -magnitude : magnitude;
}

std::string KeepPlaces(std::string_view typed, int decimals) {
  size_t point = typed.find('.');
  // The text's own length as the limit can never be exceeded, so Amount checks just the form here.
  // Scaled and Sum use it the same way. Text that is no amount is returned untouched.
  if (point == std::string_view::npos || !Amount(typed, static_cast<int>(typed.size()))) return std::string(typed);
  // Cuts without rounding: "1.2399" with 2 decimals keeps 1 + 3 characters, "1.23". With 0
  // decimals the point goes as well.
  size_t keep = point + (decimals > 0 ? 1 + static_cast<size_t>(decimals) : 0);
  return std::string(typed.substr(0, std::min(keep, typed.size())));
}

// Divides by ten to the power `shift` and rounds half away from zero to exactly `places` places.
// "9996" with shift 3 and 2 places has its point after the first digit, keeps "999", rounds up on
// the 6 and gives "10.00".
std::optional<std::string> Scaled(std::string_view text, int shift, int places) {
  std::optional<std::string> a = Amount(text, static_cast<int>(text.size()));
  if (!a || shift < 0 || places < 0) return std::nullopt;
  std::string_view s = *a;
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const size_t point = std::min(s.find('.'), s.size());
  std::string digits(s.substr(0, point));
  if (point < s.size()) digits.append(s.substr(point + 1));
  // The point after the division; zeros in front keep at least one whole digit.
  const size_t whole = point > static_cast<size_t>(shift) ? point - static_cast<size_t>(shift) : 1;
  // "5" with shift 3 becomes "0005", so the point again has one digit before it; with 2 places the
  // result is "0.01".
  if (point <= static_cast<size_t>(shift)) digits.insert(0, static_cast<size_t>(shift) - point + 1, '0');
  const size_t keep = whole + static_cast<size_t>(places);
  // The first dropped digit alone decides, and it must be read before the resize cuts it off.
  const bool up = digits.size() > keep && digits[keep] >= '5';
  digits.resize(keep, '0');
  if (up) {
    size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    // All kept digits were nines and are now zeros, so the carry needs a new digit in front.
    if (i == 0)
      digits.insert(0, 1, '1');
    else
      ++digits[i - 1];
  }
  // Counted from the end, because a carry may have made the number one digit longer.
  const size_t wholeDigits = digits.size() - static_cast<size_t>(places);
  size_t lead = 0;
  while (lead + 1 < wholeDigits && digits[lead] == '0') ++lead;
  std::string out = digits.substr(lead, wholeDigits - lead);
  if (places > 0) out += "." + digits.substr(wholeDigits);
  // A negative value that rounds to zero loses its sign.
  if (negative && digits.find_first_not_of('0') != std::string::npos) out.insert(0, 1, '-');
  return out;
}

namespace {
// Digit strings of one length: a + b, and a - b for a >= b.
std::string AddDigits(const std::string& a, const std::string& b) {
  // One digit wider than the inputs, for the last carry: "95" + "07" gives "102".
  std::string out(a.size() + 1, '0');
  int carry = 0;
  for (size_t i = a.size(); i-- > 0;) {
    const int d = (a[i] - '0') + (b[i] - '0') + carry;
    out[i + 1] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  out[0] = static_cast<char>('0' + carry);
  return out;
}
std::string SubtractDigits(const std::string& a, const std::string& b) {
  std::string out(a.size(), '0');
  int borrow = 0;
  for (size_t i = a.size(); i-- > 0;) {
    // With a >= b no borrow is left at the front: "102" - "007" gives "095".
    int d = (a[i] - '0') - (b[i] - '0') - borrow;
    borrow = d < 0;
    out[i] = static_cast<char>('0' + d + (borrow ? 10 : 0));
  }
  return out;
}
}  // namespace

// Adds signed amounts exactly. "1.5" and "-2.25" are aligned to two places as 150 and 225; the
// signs differ and 225 is larger, so the total is 75 with a minus, "-0.75". One unreadable term
// makes the whole sum none, and an empty list gives "0".
std::optional<std::string> Sum(const std::vector<std::string>& texts) {
  // Each term as a sign and its digits with `places` places; the total likewise.
  std::vector<std::pair<bool, std::string>> terms;
  size_t places = 0, whole = 1;
  for (const std::string& t : texts) {
    std::optional<std::string> a = Amount(t, static_cast<int>(t.size()));
    if (!a) return std::nullopt;
    const bool negative = a->front() == '-';
    std::string digits = negative ? a->substr(1) : *a;
    const size_t point = std::min(digits.find('.'), digits.size());
    places = std::max(places, point < digits.size() ? digits.size() - point - 1 : 0);
    whole = std::max(whole, point);
    terms.emplace_back(negative, std::move(digits));
  }
  bool negative = false;
  // With one spare digit per term the extra front digit from AddDigits is always 0, so the
  // substr(1) below drops nothing. The fixed width also lets total and term be compared as text.
  std::string total(whole + places + texts.size(), '0');  // room for every carry
  for (auto& [minus, digits] : terms) {
    const size_t point = std::min(digits.find('.'), digits.size());
    std::string fraction = point < digits.size() ? digits.substr(point + 1) : "";
    fraction.resize(places, '0');
    std::string d = digits.substr(0, point) + fraction;
    d.insert(0, total.size() - d.size(), '0');
    if (minus == negative) {
      total = AddDigits(total, d).substr(1);
    } else if (total >= d) {
      total = SubtractDigits(total, d);
    } else {
      total = SubtractDigits(d, total);
      negative = minus;
    }
  }
  std::string out = total.substr(0, total.size() - places);
  // Removes zeros in front but leaves the last digit, so a zero total stays "0".
  out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
  std::string fraction = total.substr(total.size() - places);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  // The sign can outlast the value: "-1" and "1" end at zero with `negative` still set.
  if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(0, 1, '-');
  return out;
}

std::optional<std::string> VxtDollars(std::string_view raw, int places) { return Scaled(raw, kVxtDollarShift, places); }

std::optional<std::string> VxtWithDollars(std::string_view raw) {
  std::optional<std::string> dollars = VxtDollars(raw, 3);
  if (!dollars) return std::nullopt;
  // Amount cannot fail here, since VxtDollars has already returned none for any text it refuses.
  return *Amount(raw, static_cast<int>(raw.size())) + "=$" + *dollars;
}

}  // namespace NFT::Format
