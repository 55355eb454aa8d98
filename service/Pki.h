#pragma once
// The service's own keys: a local certificate authority, the HTTPS certificate for loopback and
// the 2048-bit registration key. Files are PEM, mode 0600, made once per data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct evp_pkey_st;

namespace nftservice {

// `serviceKey` is where the sealing key lives by default; LoadSealingKey reads or makes it.
struct CredentialFiles {
  std::filesystem::path caCert, caKey, serverCert, serverKey, registrationKey, serviceKey;
};

// Makes whatever is missing in `dir` (under a lock, so that two processes starting together
// agree) and returns the paths. The HTTPS certificate covers loopback and `extraNames` (IP
// addresses or host names); one that lacks any of them is issued again.
CredentialFiles EnsureCredentials(const std::filesystem::path& dir, const std::vector<std::string>& extraNames = {});

class RegistrationKey {
 public:
  explicit RegistrationKey(const std::filesystem::path& pemFile);
  ~RegistrationKey();
  RegistrationKey(const RegistrationKey&) = delete;
  RegistrationKey& operator=(const RegistrationKey&) = delete;

  // <RSAKeyValue><Modulus>…</Modulus><Exponent>…</Exponent></RSAKeyValue>, Base64 values.
  std::string PublicXml() const;
  // PKCS #1 v1.5; none when the cipher text does not decrypt.
  std::optional<std::string> Decrypt(const std::string& cipher) const;
  // For tests and tools: encrypts under the public half the way the game does.
  std::string Encrypt(const std::string& plain) const;

 private:
  ::evp_pkey_st* m_key = nullptr;
};

std::string ReadFile(const std::filesystem::path& path);
// Writes through a temporary file and a rename, with the given mode.
void WriteFileAtomic(const std::filesystem::path& path, const std::string& data, unsigned mode = 0600);

}  // namespace nftservice
