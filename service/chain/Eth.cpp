/*
 * Encodes, hashes and signs what goes to an Ethereum chain, and decodes what comes back. Data is
 * raw bytes inside and becomes hex text at the edges. For a transaction, the fields become RLP
 * items, their list is hashed together with the chain id, the hash is signed, and the fields are
 * encoded again with the signature. A contract call is a selector followed by 32-byte ABI words,
 * and results are read back word by word. Text parsers answer bad input with nullopt, while the
 * ABI and signing functions throw ChainError. The one shared state is a secp256k1 context.
 */
#include "service/chain/Eth.h"

#include <cryptopp/keccak.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <algorithm>

namespace nftservice::chain {

namespace {

// Created on first use, which C++ makes safe between threads, and kept until the process ends.
const secp256k1_context* EthContext() {
  static secp256k1_context* ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
  return ctx;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A lone "0x" becomes empty, which FromHex0x accepts as zero bytes and ParseQuantity refuses.
std::string_view Strip0x(std::string_view s) {
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  return s;
}

// Up to 55 bytes the length fits in the prefix itself. Beyond that the prefix tells how many
// length bytes follow: a string of 1024 bytes has length bytes 04 00, so its header is b9 04 00.
std::string RlpHeader(size_t length, uint8_t shortBase, uint8_t longBase) {
  if (length <= 55) return std::string(1, static_cast<char>(shortBase + length));
  std::string len = BigEndian(length);
  return static_cast<char>(longBase + len.size()) + len;
}

// Needs at most 32 bytes, because the subtraction is unsigned. Numbers bring up to 16 and
// addresses 20.
std::string Word(std::string_view bytes) {  // left-padded to 32 bytes
  return std::string(32 - bytes.size(), '\0') + std::string(bytes);
}

// The view points into `result`, which must outlive it.
std::string_view WordAt(std::string_view result, size_t index) {
  if (result.size() < (index + 1) * 32) throw ChainError("the contract's answer is too short");
  return result.substr(index * 32, 32);
}

}  // namespace

// Ethereum uses the original Keccak padding, so the standardised SHA3-256 would give different
// digests and cannot replace this.
std::string Keccak(std::string_view data) {
  CryptoPP::Keccak_256 h;
  std::string out(CryptoPP::Keccak_256::DIGESTSIZE, '\0');
  h.CalculateDigest(reinterpret_cast<CryptoPP::byte*>(out.data()), reinterpret_cast<const CryptoPP::byte*>(data.data()),
                    data.size());
  return out;
}

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out = "0x";
  out.reserve(2 + bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::optional<std::string> FromHex0x(std::string_view hex) {
  hex = Strip0x(hex);
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::string Quantity(U128 value) {
  if (value == 0) return "0x0";
  std::string hex = ToHex(BigEndian(value)).substr(2);
  // BigEndian yields whole bytes, so a leading zero digit can remain: 10 is "0a" and must become
  // "0xa". Zero has no bytes at all, which is why it is answered first.
  hex.erase(0, hex.find_first_not_of('0'));
  return "0x" + hex;
}

std::optional<U128> ParseQuantity(std::string_view hex) {
  hex = Strip0x(hex);
  if (hex.empty()) return std::nullopt;
  while (hex.size() > 1 && hex[0] == '0') hex.remove_prefix(1);
  // Leading zeros are already gone, so a small number padded to a full 32-byte word still parses.
  // The 32 digits left are at most 128 bits, and the shifts below lose nothing.
  if (hex.size() > 32) return std::nullopt;
  U128 v = 0;
  for (char c : hex) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<U128>(d);
  }
  return v;
}

std::string DecimalString(U128 value) {
  if (value == 0) return "0";
  std::string out;
  while (value > 0) {
    out += static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string DecimalUnits(U128 value, int decimals) {
  std::string digits = DecimalString(value);
  if (decimals <= 0) return digits;
  const size_t places = static_cast<size_t>(decimals);
  // Pads so that at least one digit stays before the point: (5, 3) turns "5" into "0005", which
  // splits into "0" and "005" and gives "0.005".
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - places), frac = digits.substr(digits.size() - places);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  return frac.empty() ? whole : whole + "." + frac;
}

// Accepts digits only, with no sign, space or point, and leading zeros count towards the 38
// characters.
std::optional<U128> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 38) return std::nullopt;  // 10^38 < 2^128
  U128 v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<U128>(c - '0');
  }
  return v;
}

std::string BigEndian(U128 value) {
  std::string out;
  while (value > 0) {
    out += static_cast<char>(static_cast<uint8_t>(value & 0xff));
    value >>= 8;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string RlpString(std::string_view bytes) {
  // A single byte below 0x80 is its own encoding. Empty input falls through to the header and
  // becomes the one byte 0x80.
  if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) < 0x80) return std::string(bytes);
  return RlpHeader(bytes.size(), 0x80, 0xb7) + std::string(bytes);
}

// Zero has no bytes in BigEndian, so it is encoded as 0x80 and not as a 00 byte.
std::string RlpNumber(U128 value) { return RlpString(BigEndian(value)); }

// The header counts the bytes of the encoded items, not the items, so each must have gone through
// an Rlp function first.
std::string RlpList(const std::vector<std::string>& encodedItems) {
  std::string body;
  for (const auto& item : encodedItems) body += item;
  return RlpHeader(body.size(), 0xc0, 0xf7) + body;
}

std::string Selector(std::string_view signature) { return Keccak(signature).substr(0, 4); }

AbiValue AbiUint(U128 value) { return {false, Word(BigEndian(value))}; }

AbiValue AbiAddress(std::string_view address) {
  auto normal = NormalAddress(address);
  if (!normal) throw ChainError("not an address: " + std::string(address.substr(0, 64)));
  // NormalAddress has already checked for 40 hex digits, so the decoding cannot fail and gives 20
  // bytes.
  return {false, Word(*FromHex0x(*normal))};
}

AbiValue AbiString(std::string_view text) { return {true, std::string(text)}; }

std::string AbiEncode(const std::vector<AbiValue>& args) {
  std::string head, tail;
  // Offsets count from the start of the arguments, so the first dynamic value begins right after
  // the heads. For two addresses and a 5-byte string the heads take 96 bytes and the third holds
  // 96; the tail is a length word of 5, the text and 27 zero bytes, 160 bytes in all.
  const size_t headSize = args.size() * 32;
  for (const auto& a : args) {
    if (!a.dynamic) {
      head += a.data;
      continue;
    }
    head += Word(BigEndian(headSize + tail.size()));
    tail += Word(BigEndian(a.data.size()));
    tail += a.data;
    // The outer remainder keeps data that already fills whole words from getting 32 extra zeros.
    tail.append((32 - a.data.size() % 32) % 32, '\0');
  }
  return head + tail;
}

std::string AbiCall(std::string_view signature, const std::vector<AbiValue>& args) {
  return Selector(signature) + AbiEncode(args);
}

U128 AbiWordNumber(std::string_view result, size_t index) {
  std::string_view w = WordAt(result, index);
  // The upper 16 bytes must be zero. For a word of zeros the search gives npos, which is not below
  // 16, so zero passes.
  if (w.find_first_not_of('\0') < 16) throw ChainError("a number in the contract's answer is over 128 bits");
  U128 v = 0;
  for (unsigned char c : w.substr(16)) v = (v << 8) | c;
  return v;
}

std::string AbiWordAddress(std::string_view result, size_t index) { return ToHex(WordAt(result, index).substr(12)); }

std::string AbiDynamicString(std::string_view result, size_t index) {
  // Word `index` holds a byte offset, and the length word stands there with the text after it. An
  // answer of just "abc" has 32 in word 0, 3 in word 1 and the text from byte 64.
  U128 offset = AbiWordNumber(result, index);
  if (offset > result.size() || offset % 32 != 0) throw ChainError("a bad offset in the contract's answer");
  U128 length = AbiWordNumber(result, static_cast<size_t>(offset / 32));
  if (offset + 32 + length > result.size()) throw ChainError("a string past the end of the contract's answer");
  return std::string(result.substr(static_cast<size_t>(offset) + 32, static_cast<size_t>(length)));
}

// Unlike FromHex0x this insists on the prefix. Upper-case and lower-case forms of an address give
// the same text, so results can be compared as strings.
std::optional<std::string> NormalAddress(std::string_view text) {
  if (text.size() != 42 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  std::string out = "0x";
  for (char c : text.substr(2)) {
    if (HexDigit(c) < 0) return std::nullopt;
    out += static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  }
  return out;
}

std::string AddressOfKey(std::string_view privateKey32) {
  secp256k1_pubkey pub;
  // The library refuses a key of zero or one not below the curve order, so 32 bytes alone do not
  // make a valid key.
  if (privateKey32.size() != 32 ||
      !secp256k1_ec_pubkey_create(EthContext(), &pub, reinterpret_cast<const unsigned char*>(privateKey32.data())))
    throw ChainError("not a private key");
  unsigned char out[65];
  size_t len = sizeof out;
  secp256k1_ec_pubkey_serialize(EthContext(), out, &len, &pub, SECP256K1_EC_UNCOMPRESSED);
  // The first of the 65 bytes only marks the uncompressed format. The address is the last 20 bytes
  // of the hash of the other 64, the point's two coordinates.
  return ToHex(Keccak(std::string_view(reinterpret_cast<const char*>(out) + 1, 64)).substr(12));
}

std::string ContractAddress(std::string_view sender, uint64_t nonce) {
  auto normal = NormalAddress(sender);
  if (!normal) throw ChainError("not an address");
  // The nonce is that of the deploying transaction. With nonce 0 the list holds 21 bytes of
  // address item and the byte 0x80, so it starts with 0xd6 (0xc0 + 22).
  std::string rlp = RlpList({RlpString(*FromHex0x(*normal)), RlpNumber(nonce)});
  return ToHex(Keccak(rlp).substr(12));
}

namespace {

// The order is fixed by the transaction format. The signing hash and the final bytes both build on
// this list, so they cover the same values. An empty `to` stays an empty item, which marks a
// contract creation.
std::vector<std::string> LegacyFields(const LegacyTx& tx) {
  std::string to;
  if (!tx.to.empty()) {
    auto normal = NormalAddress(tx.to);
    if (!normal) throw ChainError("not an address: " + tx.to.substr(0, 64));
    to = *FromHex0x(*normal);
  }
  return {RlpNumber(tx.nonce), RlpNumber(tx.gasPrice), RlpNumber(tx.gas),
          RlpString(to),       RlpNumber(tx.value),    RlpString(tx.data)};
}

}  // namespace

std::string SigningHash(const LegacyTx& tx, uint64_t chainId) {
  auto fields = LegacyFields(tx);
  // The chain id and two zeros take the places of v, r and s, which ties the signature to one
  // chain.
  fields.push_back(RlpNumber(chainId));
  fields.push_back(RlpNumber(0));
  fields.push_back(RlpNumber(0));
  return Keccak(RlpList(fields));
}

SignedTx SignLegacy(const LegacyTx& tx, uint64_t chainId, std::string_view privateKey32) {
  if (privateKey32.size() != 32) throw ChainError("not a private key");
  std::string hash = SigningHash(tx, chainId);
  secp256k1_ecdsa_recoverable_signature sig;
  if (!secp256k1_ecdsa_sign_recoverable(EthContext(), &sig, reinterpret_cast<const unsigned char*>(hash.data()),
                                        reinterpret_cast<const unsigned char*>(privateKey32.data()), nullptr, nullptr))
    throw ChainError("signing failed");
  unsigned char compact[64];
  int recid = 0;
  secp256k1_ecdsa_recoverable_signature_serialize_compact(EthContext(), compact, &recid, &sig);
  auto fields = LegacyFields(tx);
  // For chain 1337 this gives 2709 or 2710 with a recovery id of 0 or 1. The cast comes before the
  // doubling so that a large chain id cannot overflow 64 bits.
  fields.push_back(RlpNumber(static_cast<U128>(chainId) * 2 + 35 + static_cast<U128>(recid)));
  // r and s are numbers: their leading zero bytes go.
  for (int part = 0; part < 2; ++part) {
    std::string_view v(reinterpret_cast<const char*>(compact) + part * 32, 32);
    size_t first = v.find_first_not_of('\0');
    fields.push_back(RlpString(first == std::string_view::npos ? std::string_view() : v.substr(first)));
  }
  SignedTx out;
  out.raw = RlpList(fields);
  // The hash covers the signature as well, and is known before sending, so SendAndWait can look up
  // the receipt by it.
  out.hash = ToHex(Keccak(out.raw));
  return out;
}

}  // namespace nftservice::chain
