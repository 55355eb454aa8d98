/*
 * Turns entropy into a recovery phrase and back, and a phrase into a seed, keys and an Ethereum
 * account. A phrase typed by a person goes through NormalizeMnemonic, then EntropyFromMnemonic to
 * check it, then SeedFromMnemonic, which checks nothing itself. From the seed, MasterKey and
 * repeated DeriveChild calls walk down the key tree to the account. The word list and the curve
 * context are made on first use and shared by later calls; keys and phrases are raw bytes held in
 * strings.
 */
#include "service/Wallet.h"

#include <secp256k1.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "service/Crypto.h"

namespace nftservice {

WordList::WordList(std::vector<std::string> words) : m_words(std::move(words)) {
  // 2048 words are 2^11, so every 11-bit group of a phrase names exactly one word and Word needs
  // no range check for it.
  if (m_words.size() != 2048) throw std::runtime_error("a BIP-39 word list has 2048 words");
}

int WordList::Index(std::string_view word) const {
  // A binary search: the list must be in byte order. The constructor checks only the count, so
  // whoever builds a list answers for its order.
  auto it = std::lower_bound(m_words.begin(), m_words.end(), word,
                             [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
  return it != m_words.end() && *it == word ? static_cast<int>(it - m_words.begin()) : -1;
}

// The words of `text`, split at white space (what a login reads many times a second, without
// a stream).
static std::vector<std::string_view> WordsOf(std::string_view text) {
  // The views point into the caller's text and are valid only as long as it lives.
  std::vector<std::string_view> words;
  size_t at = 0;
  for (;;) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at == text.size()) return words;
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    words.push_back(text.substr(at, end - at));
    at = end;
  }
}

const WordList& WordList::English() {
  // If this throws, the static stays unset and the next call searches the paths again.
  static const WordList list = [] {
    std::vector<std::string> paths;
    if (const char* env = std::getenv("CHASERUN_BIP39_WORDLIST")) paths.push_back(env);
    paths.push_back("/usr/lib/python3/dist-packages/mnemonic/wordlist/english.txt");
    paths.push_back("/usr/share/python3-mnemonic/wordlist/english.txt");
    for (const auto& p : paths) {
      std::ifstream in(p);
      if (!in) continue;
      std::vector<std::string> words;
      std::string w;
      while (in >> w) words.push_back(w);
      // An unsorted file is passed over for the next path, since Index could not search it. A
      // sorted file with the wrong number of words ends the search, because the constructor
      // throws.
      if (std::is_sorted(words.begin(), words.end())) return WordList(std::move(words));
    }
    throw std::runtime_error("the BIP-39 English word list was not found (install python3-mnemonic)");
  }();
  return list;
}

// Bits count from the most significant one of the first byte: bit 10 is in byte 1, shifted right
// by 5.
static int Bit(const std::string& bytes, size_t i) {
  return (static_cast<unsigned char>(bytes[i / 8]) >> (7 - i % 8)) & 1;
}

std::string MnemonicFromEntropy(const std::string& entropy, const WordList& list) {
  if (entropy.size() < 16 || entropy.size() > 32 || entropy.size() % 4)
    throw std::invalid_argument("entropy must be 16 to 32 bytes, a multiple of 4");
  // The whole hash is appended, but only its first entropy.size() / 4 bits are read. 16 bytes give
  // 128 + 4 = 132 bits, or 12 words; 32 bytes give 256 + 8 = 264 bits, or 24 words.
  const std::string bits = entropy + Sha256(entropy);
  const size_t total = entropy.size() * 8 + entropy.size() / 4;
  std::string phrase;
  for (size_t w = 0; w < total / 11; ++w) {
    int index = 0;
    for (size_t b = 0; b < 11; ++b) index = index * 2 + Bit(bits, w * 11 + b);
    if (w) phrase += ' ';
    phrase += list.Word(index);
  }
  return phrase;
}

std::string NormalizeMnemonic(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::string_view word : WordsOf(text)) {
    if (!out.empty()) out += ' ';
    for (char c : word) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::optional<std::string> EntropyFromMnemonic(const std::string& phrase, std::string* why, const WordList& list) {
  std::vector<int> indices;
  for (std::string_view word : WordsOf(phrase)) {
    // The match is exact, so a capital letter makes a word unknown; hence the need for a
    // normalised phrase.
    int i = list.Index(word);
    if (i < 0) {
      if (why) *why = "The recovery phrase has a word that is not in the word list";
      return std::nullopt;
    }
    indices.push_back(i);
  }
  const size_t n = indices.size();
  if (n < 12 || n > 24 || n % 3) {
    if (why) *why = "A recovery phrase has 12, 15, 18, 21 or 24 words";
    return std::nullopt;
  }
  // One bit in 33 is checksum: 12 words are 132 bits, 4 of them checksum, which leaves 128 bits or
  // 16 bytes of entropy.
  const size_t totalBits = n * 11, checksumBits = totalBits / 33, entropyBytes = (totalBits - checksumBits) / 8;
  std::string bits((totalBits + 7) / 8, '\0');
  for (size_t w = 0; w < n; ++w)
    for (size_t b = 0; b < 11; ++b)
      if ((indices[w] >> (10 - b)) & 1) {
        size_t pos = w * 11 + b;
        bits[pos / 8] = static_cast<char>(bits[pos / 8] | (1 << (7 - pos % 8)));
      }
  std::string entropy = bits.substr(0, entropyBytes);
  std::string check = Sha256(entropy);
  for (size_t b = 0; b < checksumBits; ++b)
    if (Bit(check, b) != Bit(bits, entropyBytes * 8 + b)) {
      if (why) *why = "The recovery phrase's checksum does not match";
      return std::nullopt;
    }
  return entropy;
}

std::string SeedFromMnemonic(const std::string& phrase, const std::string& passphrase) {
  // The phrase is hashed byte for byte, so a different space or capital gives a different seed and
  // other keys.
  return Pbkdf2Sha512(phrase, "mnemonic" + passphrase, 2048, 64);
}

static const secp256k1_context* Secp256k1Context() {
  static secp256k1_context* ctx = secp256k1_context_create(SECP256K1_CONTEXT_SIGN | SECP256K1_CONTEXT_VERIFY);
  return ctx;
}

static std::string PublicKey(const std::string& priv, bool compressed) {
  secp256k1_pubkey pub;
  if (!secp256k1_ec_pubkey_create(Secp256k1Context(), &pub, reinterpret_cast<const unsigned char*>(priv.data())))
    throw std::runtime_error("invalid private key");
  // Room for the longer form: 65 bytes uncompressed, 33 compressed. The call reads len as the
  // capacity and sets it to the length written.
  unsigned char out[65];
  size_t len = sizeof out;
  secp256k1_ec_pubkey_serialize(Secp256k1Context(), out, &len, &pub,
                                compressed ? SECP256K1_EC_COMPRESSED : SECP256K1_EC_UNCOMPRESSED);
  return std::string(reinterpret_cast<char*>(out), len);
}

ExtendedKey MasterKey(const std::string& seed) {
  std::string i = HmacSha512("Bitcoin seed", seed);
  ExtendedKey k;
  k.key = i.substr(0, 32);
  k.chain = i.substr(32);
  // A key must be above zero and below the curve's order; few 32-byte values fail this.
  if (!secp256k1_ec_seckey_verify(Secp256k1Context(), reinterpret_cast<const unsigned char*>(k.key.data())))
    throw std::runtime_error("seed gives an invalid master key");
  return k;
}

ExtendedKey DeriveChild(const ExtendedKey& parent, uint32_t index) {
  std::string data;
  // A hardened child hashes the private key, so it cannot be derived from the public key alone.
  // The zero byte brings that key to the 33 bytes of a compressed public key, and both forms make
  // 37 bytes with the index.
  if (index & 0x80000000u)
    data = std::string(1, '\0') + parent.key;
  else
    data = PublicKey(parent.key, true);
  for (int s = 24; s >= 0; s -= 8) data += static_cast<char>((index >> s) & 0xff);
  std::string i = HmacSha512(parent.chain, data);
  ExtendedKey child;
  child.key = parent.key;
  // The child key is the parent key plus the first 32 bytes of the HMAC, modulo the curve's order.
  // It fails when those bytes are not below the order or the sum is zero.
  if (!secp256k1_ec_seckey_tweak_add(Secp256k1Context(), reinterpret_cast<unsigned char*>(child.key.data()),
                                     reinterpret_cast<const unsigned char*>(i.data())))
    throw std::runtime_error("derived key is invalid");
  child.chain = i.substr(32);
  child.depth = static_cast<uint8_t>(parent.depth + 1);
  child.child = index;
  return child;
}

static std::string Base58(const std::string& bytes) {
  static const char* alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  // Base-58 digits, least significant first; each byte multiplies the number by 256 and adds
  // itself. Bytes 01 00 give 1, then 24 and 4, written in reverse as "5R".
  std::vector<unsigned char> digits;
  for (unsigned char c : bytes) {
    int carry = c;
    for (auto& d : digits) {
      carry += d * 256;
      d = static_cast<unsigned char>(carry % 58);
      carry /= 58;
    }
    while (carry) {
      digits.push_back(static_cast<unsigned char>(carry % 58));
      carry /= 58;
    }
  }
  std::string out;
  // Leading zero bytes add no digits above, so each is written as a '1' to keep the length
  // recoverable.
  for (unsigned char c : bytes) {
    if (c) break;
    out += '1';
  }
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += alphabet[*it];
  return out;
}

std::string SerializeXprv(const ExtendedKey& key) {
  std::string b("\x04\x88\xad\xe4", 4);
  b += static_cast<char>(key.depth);
  for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((key.parentFingerprint >> s) & 0xff);
  for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((key.child >> s) & 0xff);
  b += key.chain;
  // Pads the private key to 33 bytes, the room a public key would take; the body is then 78 bytes
  // before its 4-byte checksum.
  b += '\0';
  b += key.key;
  b += Sha256(Sha256(b)).substr(0, 4);
  return Base58(b);
}

std::string ChecksumAddress(const std::string& address20) {
  std::string hex = Hex(address20);
  // The hash is taken over the hex text, not the 20 bytes, and its digit at the same position
  // decides each letter's case.
  std::string hash = Hex(Keccak256(hex));
  for (size_t i = 0; i < hex.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(hex[i])) && hash[i] >= '8')
      hex[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
  return "0x" + hex;
}

EthereumAccount EthereumAccountFromSeed(const std::string& seed) {
  ExtendedKey k = MasterKey(seed);
  // The first three steps are hardened and the last two are not; changing a number or the order
  // leads to another account.
  for (uint32_t index : {44u | 0x80000000u, 60u | 0x80000000u, 0x80000000u, 0u, 0u}) k = DeriveChild(k, index);
  EthereumAccount account;
  account.privateKey = k.key;
  std::string pub = PublicKey(k.key, false);  // 0x04 | X | Y
  // The leading 0x04 is left out of the hash, and the address is the last 20 of its 32 bytes.
  account.address = ChecksumAddress(Keccak256(pub.substr(1)).substr(12));
  return account;
}

}  // namespace nftservice
