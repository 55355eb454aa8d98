// Keccak, RLP, ABI, addresses and signed transactions against published or hand-derived vectors.
#include <gtest/gtest.h>

#include "service/chain/Eth.h"
#include "service/chain/Rpc.h"

namespace {

using namespace nftservice::chain;

// The parsed result is dereferenced unchecked, so pass only literals known to be valid hex.
std::string Bytes(const std::string& hex) { return *FromHex0x(hex); }

// Ethereum's Keccak-256 pads its input differently from the standardized SHA3-256, so swapping in
// a library's SHA3 would fail these digests.
TEST(Keccak, KnownDigests) {
  EXPECT_EQ(ToHex(Keccak("")), "0xc5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
  EXPECT_EQ(ToHex(Keccak("abc")), "0x4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45");
}

TEST(Rlp, KnownEncodings) {
  // The short string form ends at 55 bytes, so 56 is the first length to need the long one: 0xb7 +
  // 1 length byte gives 0xb8, then 0x38 is 56.
  const std::string lorem = "Lorem ipsum dolor sit amet, consectetur adipisicing elit";  // 56 bytes
  // Short strings get 0x80 plus their length and short lists 0xc0 plus their payload size: "dog"
  // starts with 0x83, and the cat and dog list, with 8 payload bytes, with 0xc8. A single byte
  // below 0x80 stands for itself, which is why 15 is 0x0f but 0x80 becomes 0x8180. Numbers drop
  // leading zero bytes, so 0 is the empty string 0x80, unlike a string holding one zero byte.
  struct Case {
    std::string encoded, expected;
  } cases[] = {
      {RlpString("dog"), "0x83646f67"},
      {RlpList({RlpString("cat"), RlpString("dog")}), "0xc88363617483646f67"},
      {RlpString(""), "0x80"},
      {RlpList({}), "0xc0"},
      {RlpNumber(0), "0x80"},
      {RlpString(std::string(1, '\0')), "0x00"},
      {RlpNumber(15), "0x0f"},
      {RlpNumber(1024), "0x820400"},
      {RlpNumber(0x80), "0x8180"},
      // [ [], [[]], [ [], [[]] ] ]
      {RlpList({RlpList({}), RlpList({RlpList({})}), RlpList({RlpList({}), RlpList({RlpList({})})})}),
       "0xc7c0c1c0c3c0c1c0"},
      {RlpString(lorem), "0xb838" + ToHex(lorem).substr(2)},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(c.encoded), c.expected);
}

TEST(Quantities, FormatAndParse) {
  EXPECT_EQ(Quantity(0), "0x0");
  EXPECT_EQ(Quantity(0x1f), "0x1f");
  EXPECT_EQ(ParseQuantity("0x0"), U128(0));
  // Leading zeros are accepted when parsing, though Quantity writes none.
  EXPECT_EQ(ParseQuantity("0x00ff"), U128(255));
  EXPECT_EQ(*ParseQuantity("0xffffffffffffffffffffffffffffffff"), ~U128(0));
  // The last entry needs more than 128 bits and must be refused, not cut down to fit.
  for (const char* bad : {"", "0x", "0xg1", "0x1ffffffffffffffffffffffffffffffff"})
    EXPECT_FALSE(ParseQuantity(bad)) << bad;
  // This value is above the 64-bit range, so a round trip through a narrower integer would change
  // it.
  EXPECT_EQ(DecimalString(*ParseDecimal("1000000000000000000000")), "1000000000000000000000");
  EXPECT_FALSE(ParseDecimal("12a"));
}

// Wei and token units as exact text: no float rounds the last wei, and the top of 128 bits reads whole.
TEST(Quantities, UnitsAreExactDecimalText) {
  const U128 top = ~U128(0);
  // Trailing zeros of the fraction go, and the point goes with them when nothing is left: 1980000
  // with 6 decimals is 1.98, and 10^18 with 18 is 1. Leading zeros stay, so a single unit at 18
  // decimals keeps its 17 zeros after the point.
  const struct {
    U128 value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 18, "0"},
      {1, 18, "0.000000000000000001"},
      {1000000000000000000ull, 18, "1"},
      {1500000000000000000ull, 18, "1.5"},
      {*ParseDecimal("123456789012345678901"), 18, "123.456789012345678901"},
      {top, 18, "340282366920938463463.374607431768211455"},
      {1980000, 6, "1.98"},
      {7, 0, "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalUnits(c.value, c.decimals), c.text) << c.text;
}

// A selector is the first four bytes of the Keccak hash of the signature text, so a space or a
// parameter name in it would change the result.
TEST(Abi, SelectorsAndEncoding) {
  EXPECT_EQ(ToHex(Selector("transfer(address,uint256)")), "0xa9059cbb");
  EXPECT_EQ(ToHex(Selector("balanceOf(address)")), "0x70a08231");
  EXPECT_EQ(ToHex(Selector("ownerOf(uint256)")), "0x6352211e");
  // f(uint256 0x123, string "Hello, world!"): the number, the string's offset (2 words), its
  // length (13), its bytes padded to a word.
  std::string enc = AbiEncode({AbiUint(0x123), AbiString("Hello, world!")});
  // Every piece fills 32-byte words: 30 + 2, 31 + 1, 31 + 1 and 13 + 19 bytes, four words in all.
  // The offset 0x40 is 64, counted from the start of the encoding.
  std::string expected = std::string(30, '\0') + "\x01\x23" + std::string(31, '\0') + "\x40" + std::string(31, '\0') +
                         "\x0d" + "Hello, world!" + std::string(19, '\0');
  EXPECT_EQ(ToHex(enc), ToHex(expected));
  // The index names the head word that holds the offset, not the text: word 1 says 64, where the
  // length and then the bytes are found.
  EXPECT_EQ(AbiDynamicString(enc, 1), "Hello, world!");
  EXPECT_EQ(AbiWordNumber(enc, 0), U128(0x123));
  // The encoding has only four words, so reading word 9 has to throw instead of running past the
  // end.
  EXPECT_THROW(AbiWordNumber(enc, 9), ChainError);
  EXPECT_THROW(AbiAddress("0x123"), ChainError);
}

TEST(Addresses, OfKeysAndContracts) {
  EXPECT_EQ(AddressOfKey(Bytes("4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318")),
            "0x2c7536e3605d9c16a7a3d7b1898e529396a65c23");
  // A contract's address comes from the RLP list of sender and nonce, hashed and cut to its last
  // 20 bytes, so the same sender gets another address with nonce 1.
  EXPECT_EQ(ContractAddress("0x6ac7ea33f8831ea9dcc53393aaa88b25a785dbf0", 0),
            "0xcd234a471b72ba2f1ccf0a70fcaba648a5eecd8d");
  EXPECT_EQ(ContractAddress("0x6ac7ea33f8831ea9dcc53393aaa88b25a785dbf0", 1),
            "0x343c43a37d37dff08ae8c4a11544c718abb4fcf8");
  // Mixed case comes back in lower case, so normalized addresses can be compared as text. The 0x
  // prefix is required, as the next check shows.
  EXPECT_EQ(NormalAddress("0x2C7536E3605D9C16a7a3D7b1898e529396a65c23"), "0x2c7536e3605d9c16a7a3d7b1898e529396a65c23");
  EXPECT_FALSE(NormalAddress("2c7536e3605d9c16a7a3d7b1898e529396a65c23"));
  EXPECT_THROW(AddressOfKey(std::string(32, '\0')), ChainError);
}

// The published example of replay-protected signing (chain 1).
TEST(Signing, ReplayProtectedExample) {
  LegacyTx tx;
  tx.nonce = 9;
  tx.gasPrice = 20000000000;
  tx.gas = 21000;
  tx.to = "0x3535353535353535353535353535353535353535";
  tx.value = U128(1000000000000000000ull);
  // This hash covers the unsigned fields together with the chain id, so a signature made for one
  // chain does not fit another.
  EXPECT_EQ(ToHex(SigningHash(tx, 1)), "0xdaf5a779ae972f972197303d7b574746c7ef83eadac0f2791ad23db92e4c8e53");
  // Comparing raw bytes works only because signing is deterministic: the same key and hash must
  // give the same signature each time. In the expected bytes, 0x25 is v: 35 + 2 * 1 for the chain,
  // plus a parity of 0, makes 37.
  SignedTx s = SignLegacy(tx, 1, std::string(32, '\x46'));
  EXPECT_EQ(
      ToHex(s.raw),
      "0xf86c098504a817c800825208943535353535353535353535353535353535353535880de0b6b3a76400008025a028ef61340bd939bc2"
      "195fe537567866003e1a15d3c71ff63e1590620aa636276a067cbe9d8997f761aecb703304b3800ccf555c9f3dc64214b297fb1966a3b"
      "6d83");
  // The transaction's id hashes the signed bytes, so it differs from the signing hash above.
  EXPECT_EQ(s.hash, ToHex(Keccak(s.raw)));
}

// The constructor alone accepts or refuses the address. The host must match as a whole:
// 127.0.0.1.example.com begins like loopback but is refused, as are a private network address, a
// user part, a missing scheme and an empty host.
TEST(RpcAddress, PlainHttpOnlyToLoopback) {
  for (const char* ok :
       {"http://127.0.0.1:8545", "http://localhost:1/rpc", "http://[::1]:8545", "https://rpc.example:443/v1"})
    EXPECT_NO_THROW(RpcClient{ok}) << ok;
  for (const char* bad : {"http://example.com", "http://10.0.0.1:8545", "http://127.0.0.1.example.com", "ftp://127.0.0.1",
                          "127.0.0.1:8545", "http://user@127.0.0.1:1", "https://"})
    EXPECT_THROW(RpcClient{bad}, ChainError) << bad;
}

}  // namespace
