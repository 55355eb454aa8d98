#pragma once
// Small wrappers over OpenSSL and Crypto++ used by the service. Byte strings are std::string.
#include <optional>
#include <string>
#include <string_view>

namespace nftservice {

// Bytes from the system's random generator; throws when it fails (never falls back).
std::string RandomBytes(size_t n);
// A uniform number in [lo, hi] from the system's random generator.
long long RandomBetween(long long lo, long long hi);

std::string Sha256(std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);
std::string HmacSha512(std::string_view key, std::string_view data);
std::string Pbkdf2Sha512(std::string_view password, std::string_view salt, int rounds, size_t length);
std::string Keccak256(std::string_view data);

std::string Hex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view hex);
std::string Base64(std::string_view bytes);
std::optional<std::string> FromBase64(std::string_view text);

// AES-256-GCM with a random nonce: the bytes nonce | cipher text | tag (28 more than the plain
// text). None when the key is not the one or a byte changed.
std::string Seal(std::string_view key, std::string_view plain);
std::optional<std::string> Open(std::string_view key, std::string_view sealed);

// Compares without an early exit, for secrets.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace nftservice
