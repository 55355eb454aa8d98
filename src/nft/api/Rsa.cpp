/*
 * Encrypts short messages with an RSA public key and converts bytes to and from Base64, using its
 * own big-number arithmetic. RsaEncryptPkcs1 turns the key parts into Numbers, builds the padded
 * block, raises it to the exponent with PowMod and writes the result at the modulus's length. The
 * arithmetic relies on trimmed Numbers: zero is the empty vector, and Compare decides by word
 * count first.
 */
#include "src/nft/api/Rsa.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace NFT::API {

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Unsigned numbers as 32-bit words, least significant first, without leading zero words.
using Number = std::vector<uint32_t>;

void Trim(Number& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

// The last byte lands in the lowest bits of word 0. The bytes 01 02 03 04 05 need (5 + 3) / 4 = 2
// words and give {0x02030405, 0x00000001}.
Number FromBytes(std::string_view bigEndian) {
  Number n((bigEndian.size() + 3) / 4, 0);
  for (size_t i = 0; i < bigEndian.size(); ++i) {
    size_t bit = (bigEndian.size() - 1 - i) * 8;
    n[bit / 32] |= static_cast<uint32_t>(static_cast<unsigned char>(bigEndian[i])) << (bit % 32);
  }
  Trim(n);
  return n;
}

std::string ToBytes(const Number& n, size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    size_t bit = (size - 1 - i) * 8;
    // Positions above the number's top word stay zero, which keeps the leading zeros of a
    // fixed-length result.
    if (bit / 32 < n.size()) out[i] = static_cast<char>((n[bit / 32] >> (bit % 32)) & 0xFF);
  }
  return out;
}

int Compare(const Number& a, const Number& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// a -= b, with a >= b.
void Subtract(Number& a, const Number& b) {
  int64_t borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int64_t d = static_cast<int64_t>(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
    borrow = d < 0;
    // A negative difference borrows 2^32 from the next word: {0, 1} less {1} gives {0xFFFFFFFF,
    // 0}, trimmed to one word.
    a[i] = static_cast<uint32_t>(d + (borrow ? (int64_t{1} << 32) : 0));
  }
  Trim(a);
}

Number Multiply(const Number& a, const Number& b) {
  Number p(a.size() + b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      // Cannot overflow: the largest product plus two 32-bit additions is exactly 2^64 - 1.
      uint64_t t = static_cast<uint64_t>(a[i]) * b[j] + p[i + j] + carry;
      p[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    // Plain assignment is enough, since no earlier row has reached this word.
    p[i + b.size()] = static_cast<uint32_t>(carry);
  }
  Trim(p);
  return p;
}

// a mod n, bit by bit from the top: a few thousand bits, a handful of times per message.
Number Mod(const Number& a, const Number& n) {
  Number r;
  for (size_t bit = a.size() * 32; bit-- > 0;) {
    uint32_t carry = (a[bit / 32] >> (bit % 32)) & 1;
    for (uint32_t& w : r) {
      uint32_t next = w >> 31;
      w = (w << 1) | carry;
      carry = next;
    }
    if (carry) r.push_back(carry);
    if (Compare(r, n) >= 0) Subtract(r, n);
  }
  return r;
}

// Square and multiply from the top bit: exponent 5, binary 101, gives base, base^2, then base^4 *
// base. Leading zero bits just square 1.
Number PowMod(const Number& base, const Number& exponent, const Number& n) {
  Number result{1};
  result = Mod(result, n);
  for (size_t bit = exponent.size() * 32; bit-- > 0;) {
    result = Mod(Multiply(result, result), n);
    if ((exponent[bit / 32] >> (bit % 32)) & 1) result = Mod(Multiply(result, base), n);
  }
  return result;
}

// Nonzero random bytes for the padding; false when the system gives no entropy.
bool NonzeroRandom(std::string& out) {
  for (size_t filled = 0; filled < out.size();) {
    // 256 bytes is the most getentropy gives per call. Zero bytes are dropped because a zero marks
    // the end of the padding, so the loop may need further chunks.
    unsigned char chunk[256];
    if (getentropy(chunk, sizeof chunk) != 0) return false;
    for (unsigned char c : chunk)
      if (c != 0 && filled < out.size()) out[filled++] = static_cast<char>(c);
  }
  return true;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  // Three bytes become four letters, and absent bytes are marked by "=". The single byte "M"
  // (0x4D) gives the indexes 19 and 16, hence "TQ==".
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kLetters[(v >> 18) & 63];
    out += kLetters[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kLetters[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kLetters[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string letters;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') letters += c;
  if (letters.empty() || letters.size() % 4 != 0) return std::nullopt;
  // At most two trailing "=" count as padding; one further forward is not in the alphabet and
  // fails in the loop below.
  size_t pad = 0;
  while (pad < 2 && letters[letters.size() - 1 - pad] == '=') ++pad;
  std::string out;
  uint32_t v = 0;
  for (size_t i = 0; i < letters.size() - pad; ++i) {
    const char* at = std::find(kLetters, kLetters + 64, letters[i]);
    if (at == kLetters + 64) return std::nullopt;
    v = (v << 6) | static_cast<uint32_t>(at - kLetters);
    if (i % 4 == 3) {
      out += static_cast<char>((v >> 16) & 0xFF);
      out += static_cast<char>((v >> 8) & 0xFF);
      out += static_cast<char>(v & 0xFF);
      v = 0;
    }
  }
  // Two leftover letters hold 12 bits, of which the low 4 are filler; three hold 18, with 2 of
  // filler. "TQ==" leaves v = 1232, and 1232 >> 4 = 77, which is "M".
  if (pad == 2) {
    out += static_cast<char>((v >> 4) & 0xFF);
  } else if (pad == 1) {
    out += static_cast<char>((v >> 10) & 0xFF);
    out += static_cast<char>((v >> 2) & 0xFF);
  }
  return out;
}

std::optional<std::string> RsaEncryptPkcs1(std::string_view modulus, std::string_view exponent,
                                           std::string_view message) {
  Number n = FromBytes(modulus), e = FromBytes(exponent);
  if (n.empty() || e.empty()) return std::nullopt;
  // Counts from the trimmed number, so leading zero bytes in the modulus do not lengthen k. For
  // 2048 bits that is 63 * 32 + 32, so k = 256 and the longest message has 245 bytes.
  size_t bits = (n.size() - 1) * 32;
  for (uint32_t top = n.back(); top != 0; top >>= 1) ++bits;
  const size_t k = (bits + 7) / 8;  // the modulus's length in bytes
  if (message.size() + 11 > k) return std::nullopt;
  // 00 02, at least eight nonzero random bytes, 00, the message.
  std::string block(k, '\0');
  // Byte 0 and the byte after the padding keep the zeros the block was filled with. The leading
  // zero also keeps the block's value below the modulus.
  block[1] = 2;
  std::string padding(k - 3 - message.size(), '\0');
  if (!NonzeroRandom(padding)) return std::nullopt;
  std::copy(padding.begin(), padding.end(), block.begin() + 2);
  std::copy(message.begin(), message.end(), block.begin() + static_cast<long>(3 + padding.size()));
  return ToBytes(PowMod(FromBytes(block), e, n), k);
}

}  // namespace NFT::API
