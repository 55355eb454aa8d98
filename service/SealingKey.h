#pragma once
// The service key that seals phrases and private keys in the store: where it is read from, and
// the check that it is the key the store's sealed rows were made with.
#include <filesystem>
#include <string>

namespace nftservice {

class Store;

// The 32-byte key in `file` (64 hex digits), made when the file is missing. The file must be
// a regular file readable by its owner only (0600 or 0400); anything else is refused.
// `made` says whether this call made the file.
std::string LoadSealingKey(const std::filesystem::path& file, bool* made = nullptr);

// Refuses (throws, naming the key file the store was first served with) when `key` does not
// open the store's key check row, or, in a store made before that row, its sealed rows. A store
// without either gets the row, sealed with `key`.
void CheckSealingKey(Store& store, const std::string& key, const std::filesystem::path& keyFile);

}  // namespace nftservice
