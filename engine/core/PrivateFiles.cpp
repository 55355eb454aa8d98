#include "engine/core/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace engine {

namespace fs = std::filesystem;

bool MakePrivateFolder(const fs::path& dir, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  // mkdir -p, each new folder made 0700 at once (mkdir's mode is cut by the umask, chmod is not).
  fs::path made;
  for (const fs::path& part : dir) {
    made /= part;
    if (fs::is_directory(made, ec)) continue;
    if (::mkdir(made.c_str(), 0700) == 0) {
      ::chmod(made.c_str(), 0700);  // only what was made here: a path that exists is not ours to change
    } else if (errno != EEXIST) {
      if (error) *error = "cannot make the folder " + made.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!fs::is_directory(dir, ec)) {
    if (error) *error = dir.string() + " is not a folder";
    return false;
  }
  return true;
}

FILE* OpenPrivateFile(const fs::path& file, const char* mode) {
  std::string_view m(mode);
  int flags = O_WRONLY | O_CLOEXEC | (m.front() == 'a' ? O_APPEND : O_TRUNC);
  // A file made here is exactly 0600 whatever the umask; a file already there keeps its mode.
  int fd = ::open(file.c_str(), flags | O_CREAT | O_EXCL, 0600);
  if (fd >= 0)
    ::fchmod(fd, 0600);
  else if (errno == EEXIST)
    fd = ::open(file.c_str(), flags);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, mode);
  if (!f) ::close(fd);
  return f;
}

}  // namespace engine
