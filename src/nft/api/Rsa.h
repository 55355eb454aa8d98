#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace NFT::API {

// Standard Base64 with padding. Decoding skips white space and gives none for anything else
// that is not Base64 (a bad letter, a wrong length, padding inside).
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// RSA encryption under the public key (modulus, exponent: big-endian bytes) with PKCS #1 v1.5
// padding, the random padding from the system's entropy. The cipher has the modulus's length.
// None for a key that cannot encrypt (empty or zero parts) or a message longer than the
// modulus's length less 11 bytes.
std::optional<std::string> RsaEncryptPkcs1(std::string_view modulus, std::string_view exponent, std::string_view message);

}  // namespace NFT::API
