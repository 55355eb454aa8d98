#include "service/SealingKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "service/Crypto.h"
#include "service/Pki.h"
#include "service/Store.h"

namespace fs = std::filesystem;

namespace nftservice {

namespace {
constexpr const char* kCheckText = "chaserun sealing key check";
}

std::string LoadSealingKey(const fs::path& file, bool* made) {
  if (made) *made = false;
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) {
    fs::create_directories(file.parent_path().empty() ? fs::path(".") : file.parent_path());
    // O_EXCL: two processes starting together keep the first one's key.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      std::string hex = Hex(RandomBytes(32));
      bool ok = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(fd) == 0;
      ::close(fd);
      if (!ok) throw std::runtime_error("cannot write the service key " + file.string());
      if (made) *made = true;
    }
    if (::lstat(file.c_str(), &st) != 0) throw std::runtime_error("cannot make the service key " + file.string());
  }
  if (!S_ISREG(st.st_mode)) throw std::runtime_error("the service key " + file.string() + " is not a plain file");
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    throw std::runtime_error("the service key " + file.string() + " is open to other users: chmod 600 it");
  std::string text = ReadFile(file);
  auto key = FromHex(text.substr(0, 64));
  if (text.size() < 64 || !key || key->size() != 32)
    throw std::runtime_error("the service key file is damaged: " + file.string());
  return *key;
}

void CheckSealingKey(Store& store, const std::string& key, const fs::path& keyFile) {
  auto refuse = [&](const std::string& madeWith) {
    throw std::runtime_error(
        "the service key " + keyFile.string() + " does not open this store's sealed rows; the store was first served " +
        (madeWith.empty() ? std::string("with another key")
                          : "with the key " + madeWith + " (data folder " + fs::path(madeWith).parent_path().string() + ")") +
        ": give every service process on this store that folder (--data-dir) or that key (--service-key)");
  };
  for (int round = 0; round < 2; ++round) {
    DbResult row = store.Read("SELECT value FROM meta WHERE key = 'key_check'");
    if (!row.empty()) {
      auto check = FromHex(row[0].Str("value"));
      if (!check || !Open(key, *check)) {
        DbResult file = store.Read("SELECT value FROM meta WHERE key = 'key_check_file'");
        refuse(file.empty() ? "" : file[0].Str("value"));
      }
      return;
    }
    // A store from before the check row: its oldest sealed phrase must open (a value too short
    // to be a sealed one, nonce and tag, says nothing about the key). The check row is hex text
    // in the text table meta.
    DbResult sealed = store.Read("SELECT phrase_sealed FROM users ORDER BY id LIMIT 1");
    if (!sealed.empty()) {
      const std::string phrase = sealed[0].Str("phrase_sealed");
      if (phrase.size() >= 12 + 16 && !Open(key, phrase)) refuse("");
    }
    // Two processes may get here together: the first row stays and both read it again.
    store.Transact([&](DbTx& tx) {
      tx.Exec("INSERT INTO meta (key, value) VALUES ('key_check', $1) ON CONFLICT (key) DO NOTHING", {Hex(Seal(key, kCheckText))});
      tx.Exec("INSERT INTO meta (key, value) VALUES ('key_check_file', $1) ON CONFLICT (key) DO NOTHING",
              {fs::absolute(keyFile).lexically_normal().string()});
    });
  }
}

}  // namespace nftservice
