/*
 * Checks wallet derivation, sealing of secrets, hex text and money amounts against fixed expected
 * values. The derivation tests follow one chain, from entropy to phrase to seed to root key or
 * account, so a fault early in it also shows in the later results. Expected values come from
 * published vectors or from OpenSSL where possible, and not only from round trips, which two
 * matching mistakes would pass. The tests share no state, but the reference vectors are read by a
 * path relative to the working directory.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "service/Crypto.h"
#include "service/Economy.h"
#include "service/Wallet.h"

using namespace nftservice;

TEST(Wallet, ReferenceVectorsGoFromEntropyToPhraseSeedAndRootKey) {
  std::ifstream in("../shared/testdata/bip39/vectors.json");
  ASSERT_TRUE(in) << "the BIP-39 reference vectors are missing";
  auto vectors = nlohmann::json::parse(in).at("english");
  ASSERT_FALSE(vectors.empty());
  // Each vector is an array of entropy, phrase, seed and serialized root key, in that order.
  for (const auto& v : vectors) {
    std::string entropy = *FromHex(v[0].get<std::string>());
    std::string phrase = v[1];
    EXPECT_EQ(MnemonicFromEntropy(entropy), phrase);
    std::string why;
    auto back = EntropyFromMnemonic(phrase, &why);
    ASSERT_TRUE(back) << phrase << ": " << why;
    EXPECT_EQ(Hex(*back), v[0].get<std::string>());
    // The published vectors derive their seeds with this passphrase; another one would change both
    // the seed and the root key.
    std::string seed = SeedFromMnemonic(phrase, "TREZOR");
    EXPECT_EQ(Hex(seed), v[2].get<std::string>());
    EXPECT_EQ(SerializeXprv(MasterKey(seed)), v[3].get<std::string>());
  }
}

// The seed's rounds with the pads hashed once give OpenSSL's bytes for keys shorter than, as long
// as and longer than a SHA-512 block, one round or many, and outputs of several blocks.
TEST(Wallet, Pbkdf2GivesOpenSslsBytesForEveryKeyLengthAndOutputLength) {
  // A SHA-512 block is 128 bytes, so 127, 128 and 129 straddle the length past which HMAC hashes
  // the key first. Each output block gives 64 bytes: 65 needs one byte of a second block, and 200
  // needs 8 bytes of a fourth.
  struct Case {
    size_t keyLength, saltLength, length;
    int rounds;
  } cases[] = {{0, 8, 64, 1},   {11, 8, 64, 2048}, {127, 16, 64, 3}, {128, 8, 64, 2},
               {129, 0, 64, 5}, {300, 20, 200, 7}, {40, 8, 1, 1},    {40, 8, 65, 2}};
  for (const auto& c : cases) {
    std::string key(c.keyLength, '\0'), salt(c.saltLength, '\0');
    // The bytes wrap modulo 256, so longer keys also hold a zero byte: at i = 73, 73 * 7 + 1 = 512
    // becomes 0. Code that stopped at a terminator would give different output.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(i * 7 + 1);
    for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<char>(255 - i);
    std::string expected(c.length, '\0');
    ASSERT_EQ(
        PKCS5_PBKDF2_HMAC(key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), c.rounds, EVP_sha512(), static_cast<int>(c.length),
                          reinterpret_cast<unsigned char*>(expected.data())),
        1);
    EXPECT_EQ(Hex(Pbkdf2Sha512(key, salt, c.rounds, c.length)), Hex(expected))
        << "key " << c.keyLength << ", salt " << c.saltLength << ", " << c.rounds << " rounds, " << c.length;
  }
}

TEST(Wallet, RefusesPhrasesWithUnknownWordsBadChecksumsOrWrongLengths) {
  // Sixteen zero bytes of entropy make eleven times word 0, "abandon". The last word ends in four
  // checksum bits, 0011, which makes it word 3, "about"; a twelfth "abandon" would carry 0000 and
  // fail.
  const std::string good =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
  struct Case {
    std::string phrase, reason;
  } cases[] = {
      {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon", "checksum"},
      {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon zzzz", "word list"},
      {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about", "12, 15"},
      {"abandon' OR 1=1 -- abandon abandon abandon abandon abandon abandon abandon abandon abandon about", "word list"},
  };
  std::string why;
  EXPECT_TRUE(EntropyFromMnemonic(good, &why));
  for (const auto& c : cases) {
    // Cleared so that a reason left from the case before cannot satisfy the search below.
    why.clear();
    EXPECT_FALSE(EntropyFromMnemonic(c.phrase, &why)) << c.phrase;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_EQ(NormalizeMnemonic("  Abandon\tabandon \n about "), "abandon abandon about");
}

TEST(Wallet, EthereumAccountIsTheBip44AccountWithItsChecksum) {
  // The well-known first account of the all-"abandon" test phrase.
  auto acct = EthereumAccountFromSeed(
      SeedFromMnemonic("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"));
  EXPECT_EQ(acct.address, "0x9858EfFD232B4033E47d90003D41EC34EcaEda94");
  EXPECT_EQ(Hex(acct.privateKey), "1ab1d5cbdf1c880a1b51eacfa0f3d173ec9ecd4690390f52c000d0349159e644");
  // EIP-55's own examples.
  EXPECT_EQ(ChecksumAddress(*FromHex("5aaeb6053f3e94c9b9a09f33669435e7ef1beaed")),
            "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed");
  EXPECT_EQ(ChecksumAddress(*FromHex("fb6916095ca1df60bb79ce92ce3ea74c37c5d359")),
            "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359");
}

// Amounts are whole numbers of the smallest unit: "12.5" with 6 decimals is 12 * 1000000 + 500000
// = 12500000. Digits past the allowed decimals pass only when they are zeros, as in "100.0" with
// none; "1.5" is refused, not rounded. The sixteen-digit row is refused although it would fit a
// long long.
TEST(Money, DecimalTextRoundTripsThroughIntegerUnits) {
  struct Case {
    const char* text;
    int decimals;
    std::optional<long long> units;
  } cases[] = {
      {"0", 0, 0},
      {"12345", 0, 12345},
      {"100.0", 0, 100},
      {"12.5", 6, 12500000},
      {"0.000001", 6, 1},
      {"0.0000001", 6, {}},
      {"1.5", 0, {}},
      {"-1", 0, {}},
      {"1e5", 0, {}},
      {"", 0, {}},
      {".5", 6, {}},
      {"5.", 6, {}},
      {" 5", 0, {}},
      {"1000000000000001", 0, {}},
      {"1;DROP TABLE users", 0, {}},
      {"0x10", 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAmount(c.text, c.decimals), c.units) << c.text;
  EXPECT_EQ(FormatAmount(12500000, 6), "12.5");
  EXPECT_EQ(FormatAmount(1, 6), "0.000001");
  EXPECT_EQ(FormatAmount(0, 6), "0");
  // The point goes four digits from the right, and nothing is trimmed here, while 12500000 with 6
  // decimals above loses its trailing zeros.
  EXPECT_EQ(FormatAmount(12345, 4), "1.2345");
  EXPECT_EQ(FormatAmount(700, 0), "700");
}

TEST(Wallet, SealedSecretsOpenOnlyWithTheirKeyAndUntouched) {
  std::string key = RandomBytes(32), other = RandomBytes(32);
  std::string sealed = Seal(key, "word list phrase");
  EXPECT_EQ(Open(key, sealed), "word list phrase");
  EXPECT_FALSE(Open(other, sealed));
  EXPECT_EQ(sealed.size(), 12 + std::string("word list phrase").size() + 16);  // bytes: nonce, text, tag
  // One position in each part of the 44 bytes: 0 is in the nonce, 15 in the text (bytes 12 to 27)
  // and the last in the tag. Flipping a single bit in any of them must make opening fail.
  for (size_t at : {size_t{0}, size_t{15}, sealed.size() - 1}) {
    std::string tampered = sealed;
    tampered[at] = static_cast<char>(tampered[at] ^ 1);
    EXPECT_FALSE(Open(key, tampered)) << at;
  }
  // Nonce and tag alone take 28 bytes, so 27 is too short even for an empty text.
  EXPECT_FALSE(Open(key, sealed.substr(0, 27)));
  EXPECT_EQ(sealed.find("word list phrase"), std::string::npos);
}

// Stored hex is plain lower-case digits; reading takes either case and nothing else.
TEST(Wallet, HexIsPlainDigitsBothWays) {
  EXPECT_EQ(Hex(std::string("\x00\xab\x7f", 3)), "00ab7f");
  EXPECT_EQ(Hex(""), "");
  // The explicit length 3 keeps the leading zero byte, which would otherwise end the string at
  // once. Empty text is valid and gives an empty string, distinct from the nullopt of a refusal;
  // "abc" fails for its odd length.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"00ab7f", std::string("\x00\xab\x7f", 3)}, {"00AB7F", std::string("\x00\xab\x7f", 3)}, {"", std::string()},
      {"0x00ab", std::nullopt}, {"0X00ab", std::nullopt}, {"abc", std::nullopt}, {"zz", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(FromHex(text), bytes) << text;
}
