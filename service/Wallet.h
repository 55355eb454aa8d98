#pragma once
// Wallets as players know them: BIP-39 phrases (English list), BIP-32/BIP-44 keys, EIP-55 addresses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nftservice {

class WordList {
 public:
  // Debian's python3-mnemonic ships the English list; CHASERUN_BIP39_WORDLIST overrides the path.
  static const WordList& English();
  explicit WordList(std::vector<std::string> words);
  const std::string& Word(int index) const { return m_words[static_cast<size_t>(index)]; }
  int Index(std::string_view word) const;  // -1 when unknown
 private:
  std::vector<std::string> m_words;
};

// 16..32 bytes of entropy (a multiple of 4) to its phrase, words joined by single spaces.
std::string MnemonicFromEntropy(const std::string& entropy, const WordList& list = WordList::English());
// Words split at white space and lower-cased; "" when there are none.
std::string NormalizeMnemonic(const std::string& text);
// The entropy of a normalised phrase, or a plain reason in `why`.
std::optional<std::string> EntropyFromMnemonic(const std::string& phrase, std::string* why,
                                               const WordList& list = WordList::English());
std::string SeedFromMnemonic(const std::string& phrase, const std::string& passphrase = "");

struct ExtendedKey {
  std::string key;    // 32-byte private key
  std::string chain;  // 32-byte chain code
  uint8_t depth = 0;
  uint32_t child = 0;
  uint32_t parentFingerprint = 0;
};
ExtendedKey MasterKey(const std::string& seed);
ExtendedKey DeriveChild(const ExtendedKey& parent, uint32_t index);  // index >= 2^31: hardened
std::string SerializeXprv(const ExtendedKey& key);                   // base58check, mainnet

struct EthereumAccount {
  std::string privateKey;  // 32 bytes
  std::string address;     // "0x" + 40 hex digits with the EIP-55 checksum
};
// The account m/44'/60'/0'/0/0 of a seed.
EthereumAccount EthereumAccountFromSeed(const std::string& seed);
std::string ChecksumAddress(const std::string& address20);

}  // namespace nftservice
