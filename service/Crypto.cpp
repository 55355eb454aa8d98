/*
 * Provides the service's random numbers, hashes, key derivation, text encodings and authenticated
 * encryption, mostly on top of OpenSSL, with Keccak and hex handed to the chain library. Binary
 * data travels as raw bytes in std::string and may contain zero bytes, so lengths are passed
 * explicitly. Failures while producing random bytes, MACs, derived keys or sealed data throw,
 * whereas decoding or opening unsuitable input returns nullopt. Seal and Open are a pair that must
 * agree on one byte layout.
 */
#include "service/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "service/chain/Eth.h"

namespace nftservice {

std::string RandomBytes(size_t n) {
  std::string out(n, '\0');
  // A zero length skips the generator and yields an empty string.
  if (n && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("the system's random generator failed");
  return out;
}

// Draws from lo to hi, both included; an empty or reversed range gives lo without drawing.
long long RandomBetween(long long lo, long long hi) {
  if (hi <= lo) return lo;
  const unsigned long long span = static_cast<unsigned long long>(hi - lo) + 1;
  // Rejection sampling keeps the draw uniform.
  const unsigned long long limit = ~0ULL - (~0ULL % span);
  // A plain remainder would favour low results, because 2^64 is rarely a multiple of span. For 1
  // to 6, span is 6 and limit is 2^64 - 4, a multiple of 6, so just the top four values are drawn
  // again.
  for (;;) {
    std::string b = RandomBytes(8);
    unsigned long long v = 0;
    // Packs the eight bytes into one number, first byte highest. The unsigned loop variable
    // prevents sign extension from smearing ones over the higher bits.
    for (unsigned char c : b) v = (v << 8) | c;
    if (v < limit) return lo + static_cast<long long>(v % span);
  }
}

std::string Sha256(std::string_view data) {
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
  return std::string(reinterpret_cast<char*>(md), sizeof md);
}

// Shared by the two wrappers below. OpenSSL reports the digest size in len, so the raw result is
// 32 bytes for SHA-256 and 64 for SHA-512.
static std::string Hmac(const EVP_MD* md, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &len))
    throw std::runtime_error("HMAC failed");
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string HmacSha256(std::string_view key, std::string_view data) { return Hmac(EVP_sha256(), key, data); }
std::string HmacSha512(std::string_view key, std::string_view data) { return Hmac(EVP_sha512(), key, data); }

// PBKDF2-HMAC-SHA512 with the HMAC's inner and outer pads hashed once: each round then costs two
// compressions and no allocation (OpenSSL's general call sets its HMAC up again every round, about
// 1.5 times the time). SHA-512's low-level calls are deprecated in OpenSSL 3 but are what lets the
// padded state be copied as plain bytes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string Pbkdf2Sha512(std::string_view password, std::string_view salt, int rounds, size_t length) {
  if (rounds < 1) throw std::runtime_error("PBKDF2 needs at least one round");
  // HMAC wants a key of exactly one 128-byte block. A longer password is replaced by its 64-byte
  // hash, a shorter one is copied, and the zero fill pads the rest.
  unsigned char key[SHA512_CBLOCK] = {0};
  if (password.size() > sizeof key)
    SHA512(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
  else
    std::copy(password.begin(), password.end(), key);
  unsigned char inner[SHA512_CBLOCK], outer[SHA512_CBLOCK];
  for (size_t i = 0; i < sizeof key; ++i) inner[i] = key[i] ^ 0x36, outer[i] = key[i] ^ 0x5c;
  SHA512_CTX innerCtx, outerCtx, work;
  // Each context has now absorbed one full block, so copying it later resumes the HMAC after its
  // pad without hashing the pad again.
  if (SHA512_Init(&innerCtx) != 1 || SHA512_Update(&innerCtx, inner, sizeof inner) != 1 || SHA512_Init(&outerCtx) != 1 ||
      SHA512_Update(&outerCtx, outer, sizeof outer) != 1)
    throw std::runtime_error("PBKDF2 failed");
  OPENSSL_cleanse(key, sizeof key);
  std::string out;
  out.reserve(length);
  // Each pass yields up to 64 bytes, and numbering starts at 1 as PBKDF2 requires. A length of 100
  // takes 64 bytes from block 1 and 36 from block 2; a length of 0 runs no pass.
  for (uint32_t block = 1; out.size() < length; ++block) {
    // The block number is appended to the salt in big-endian order whatever the machine's own byte
    // order, since the derived key depends on it.
    const unsigned char index[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                                    static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
    unsigned char u[SHA512_DIGEST_LENGTH], t[SHA512_DIGEST_LENGTH];
    work = innerCtx;
    SHA512_Update(&work, salt.data(), salt.size());
    SHA512_Update(&work, index, sizeof index);
    SHA512_Final(u, &work);
    work = outerCtx;
    SHA512_Update(&work, u, sizeof u);
    SHA512_Final(u, &work);
    std::copy(u, u + sizeof u, t);
    // Starts at 1 because the salted HMAC above was the first round. Every further round hashes
    // the previous u and folds it into t, so rounds = 1 returns the first u itself.
    for (int r = 1; r < rounds; ++r) {
      work = innerCtx;
      SHA512_Update(&work, u, sizeof u);
      SHA512_Final(u, &work);
      work = outerCtx;
      SHA512_Update(&work, u, sizeof u);
      SHA512_Final(u, &work);
      for (size_t i = 0; i < sizeof t; ++i) t[i] ^= u[i];
    }
    out.append(reinterpret_cast<char*>(t), std::min(sizeof t, length - out.size()));
  }
  OPENSSL_cleanse(&innerCtx, sizeof innerCtx);
  OPENSSL_cleanse(&outerCtx, sizeof outerCtx);
  OPENSSL_cleanse(&work, sizeof work);
  return out;
}
#pragma GCC diagnostic pop

std::string Keccak256(std::string_view data) { return chain::Keccak(data); }

// The chain library's hex digits, without its "0x".
std::string Hex(std::string_view bytes) { return chain::ToHex(bytes).substr(2); }

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) return std::nullopt;  // digits only
  return chain::FromHex0x(hex);
}

std::string Base64(std::string_view bytes) {
  // Four characters per started group of three bytes, plus one for the zero byte EVP_EncodeBlock
  // appends. Five bytes need 4 * 2 + 1 = 9; the call returns 8 and the resize drops the
  // terminator.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Accepts text wrapped over lines or broken by spaces. Empty text, a length that is no multiple of
// four, or a character outside the alphabet gives nullopt.
std::optional<std::string> FromBase64(std::string_view text) {
  std::string clean;
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ') clean += c;
  if (clean.empty() || clean.size() % 4) return std::nullopt;
  for (char c : clean)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return std::nullopt;
  std::string out(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes, so they are cut off here. "TWE=" decodes to 3
  // bytes, and one '=' leaves the 2 bytes "Ma".
  size_t pad = 0;
  if (clean.back() == '=') ++pad;
  if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

namespace {
// Lets unique_ptr release the cipher context on every way out of Seal and Open, including the
// throws.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
}  // namespace

// Encrypts with AES-256-GCM and returns nonce (12 bytes), ciphertext, then tag (16 bytes).
// Ciphertext is as long as the plaintext, so 5 bytes seal to 33.
std::string Seal(std::string_view key, std::string_view plain) {
  if (key.size() != 32) throw std::runtime_error("sealing key must be 32 bytes");
  // Drawn anew for each call, because GCM loses its protection when a nonce repeats under the same
  // key.
  std::string nonce = RandomBytes(12);
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  std::string ct(plain.size() + 16, '\0');
  int len = 0, total = 0;
  unsigned char tag[16];
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(ct.data()), &len,
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1)
    throw std::runtime_error("sealing failed");
  total = len;
  // The tag exists only once encryption is finalised, so these two calls must keep their order.
  if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(ct.data()) + total, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag) != 1)
    throw std::runtime_error("sealing failed");
  total += len;
  ct.resize(static_cast<size_t>(total));
  return nonce + ct + std::string(reinterpret_cast<char*>(tag), 16);
}

std::optional<std::string> Open(std::string_view key, std::string_view sealed) {
  // 28 is nonce plus tag, the size of a sealed empty text. Anything shorter would make the
  // subtractions below wrap around.
  if (key.size() != 32 || sealed.size() < 28) return std::nullopt;
  std::string nonce(sealed.substr(0, 12)), tag(sealed.substr(sealed.size() - 16));
  std::string ct(sealed.substr(12, sealed.size() - 28));
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  std::string plain(ct.size() + 16, '\0');
  int len = 0, total = 0;
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                        reinterpret_cast<const unsigned char*>(ct.data()), static_cast<int>(ct.size())) != 1)
    return std::nullopt;
  total = len;
  // The expected tag must be set before the final call, which compares it. Until that succeeds the
  // decrypted bytes are unverified, so a wrong key or altered data returns nullopt instead of
  // them.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) != 1)
    return std::nullopt;
  total += len;
  plain.resize(static_cast<size_t>(total));
  return plain;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ. The sizes are compared first
// because it reads a.size() bytes from both.
bool SameSecret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace nftservice
