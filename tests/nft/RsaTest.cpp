// The registration's RSA and Base64, checked against OpenSSL: what the service decrypts.
#include <openssl/rsa.h>

#include <gtest/gtest.h>

#include <string>

#include "src/nft/api/Rsa.h"
#include "src/nft/api/Wallet.h"
#include "tests/nft/NftFixture.h"

using NFT::API::Base64Decode;
using NFT::API::Base64Encode;
using NFT::API::RsaEncryptPkcs1;

namespace {

// A function-local static, so the pair is built on the first call and shared by the tests. The
// modulus, the exponent and the private half behind Decrypt therefore belong to one key.
const nft_test::TestKeyPair& Pair() {
  static nft_test::TestKeyPair keys;
  return keys;
}

// Cuts out the text between a tag's opening and closing marks and decodes it. For "Modulus" the
// opening mark is 7 + 2 = 9 characters, so the text starts 9 past the match. The tag must be
// present and hold valid Base64, since the optional is dereferenced unchecked.
std::string Part(const std::string& xml, const std::string& tag) {
  size_t a = xml.find("<" + tag + ">") + tag.size() + 2;
  return *Base64Decode(xml.substr(a, xml.find("</" + tag + ">") - a));
}

}  // namespace

TEST(Base64, EncodesAndDecodesTheStandardAlphabetWithPadding) {
  const struct {
    // Byte strings with a zero in them are built with an explicit length, because a plain literal
    // would end at the first zero.
    std::string bytes, text;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {std::string("\xff\xfe\x00", 3), "//4A"},
               {std::string("\0\0\0\0", 4), "AAAAAA=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text) << c.text;
    // The empty text is left out here: encoding nothing gives "", but decoding "" is refused, as
    // the list below expects.
    if (!c.text.empty()) {
      EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    }
  }
  EXPECT_EQ(Base64Decode(" Zm9v\nYg==\r\n"), "foob");  // white space between letters
  for (const char* bad : {"", "Zm9", "Zm9v=", "Zg=a", "Z===", "Zm*v", "=Zm9"})
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
}

TEST(Rsa, Pkcs1CiphersDecryptWithOpenSslToTheMessageAndDifferEachTime) {
  std::string n = Part(Pair().xml(), "Modulus"), e = Part(Pair().xml(), "Exponent");
  // PKCS #1 v1.5 padding takes at least 11 bytes, three fixed and eight random, so size - 11 is
  // the longest message that fits. With a 256-byte modulus that is 245 bytes.
  for (std::string message : {std::string("{}"), std::string(R"({"countryCode":"AT","timezone":"+05:30"})"),
                              std::string(n.size() - 11, 'x'), std::string("\0\x01\0", 3)}) {
    auto a = RsaEncryptPkcs1(n, e, message), b = RsaEncryptPkcs1(n, e, message);
    ASSERT_TRUE(a && b) << message.size();
    EXPECT_EQ(a->size(), n.size());
    EXPECT_NE(*a, *b);  // fresh random padding
    EXPECT_EQ(Pair().Decrypt(Base64Encode(*a), RSA_PKCS1_PADDING), message);
    EXPECT_EQ(Pair().Decrypt(Base64Encode(*b), RSA_PKCS1_PADDING), message);
  }
  // A leading zero byte of the modulus does not change the cipher's length.
  auto padded = RsaEncryptPkcs1(std::string(1, '\0') + n, e, "hi");
  ASSERT_TRUE(padded);
  EXPECT_EQ(Pair().Decrypt(Base64Encode(*padded), RSA_PKCS1_PADDING), "hi");
}

TEST(Rsa, RefusesAMessageTooLongForTheKeyAndAKeyWithoutParts) {
  std::string n = Part(Pair().xml(), "Modulus"), e = Part(Pair().xml(), "Exponent");
  // One byte more than the longest message that fits.
  EXPECT_EQ(RsaEncryptPkcs1(n, e, std::string(n.size() - 10, 'x')), std::nullopt);
  EXPECT_EQ(RsaEncryptPkcs1("", e, "hi"), std::nullopt);
  EXPECT_EQ(RsaEncryptPkcs1(n, "", "hi"), std::nullopt);
  // Not an empty string, but the number it encodes is zero, which cannot be a modulus.
  EXPECT_EQ(RsaEncryptPkcs1(std::string(4, '\0'), e, "hi"), std::nullopt);
  EXPECT_EQ(RsaEncryptPkcs1("\x7f\xff", e, "hi"), std::nullopt);  // two bytes hold no padding
  EXPECT_EQ(NFT::API::Wallet::EncryptPayload("{}", "<RSAKeyValue><Modulus>@@</Modulus></RSAKeyValue>"), std::nullopt);
}
