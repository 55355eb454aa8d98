/*
 * Keeps secrets by key in the system keyring, or in an owner-only JSON file when the keyring
 * cannot be used. Operations become jobs that one worker thread runs in the order they were
 * pushed; in an Emscripten build they run inside Push instead. Results return through Drain, which
 * calls the callbacks on the main thread, or through a promise for the blocking calls. Folder and
 * backend are copied into the job when it is made, so later setting changes affect later jobs. The
 * mutex in Store guards the two queues and the stop flag.
 */
#include "engine/net/CredentialStore.h"

#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <libsecret/secret.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/core/System.h"
#include "engine/core/World.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

enum class Op { Save, Load, Delete };

// ok means that the operation went through, not that a value was found: loading an unknown key
// gives ok with no secret. error may be set along with ok, as when a save first puts a damaged
// file aside.
struct Outcome {
  bool ok = false;
  std::optional<std::string> secret;
  bool usedFile = false;
  bool usedKeyring = false;
  std::string error;  // a line for the log; never holds a secret
};

// The result goes to waiter if it is set, otherwise to finish. waiter points at a promise on the
// stack of RunAndWait, which blocks until the value arrives.
struct Job {
  Op op = Op::Load;
  std::string key;
  std::string secret;
  fs::path folder;
  CredentialStore::Backend backend = CredentialStore::Backend::Auto;
  std::function<void(Outcome&)> finish;  // main thread
  std::promise<Outcome>* waiter = nullptr;
};

void Wipe(std::string& s) {
  // Writes through a volatile pointer are not optimised away, whereas a plain fill just before
  // clear() could be.
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

// ---- keyring -------------------------------------------------------------------------

#ifdef __EMSCRIPTEN__
// A page has no keyring: the record is a file of the data folder, kept in the browser's storage.
bool KeyringReachable(CredentialStore::Backend) { return false; }
bool RunKeyring(const Job&, Outcome&) { return false; }
#else

const SecretSchema* Schema() {
  // Static because libsecret is handed a pointer to it. The name and the attribute are part of the
  // match, so changing either one would hide entries stored earlier.
  static const SecretSchema schema = [] {
    // Zeroed, so the attribute after the last one set has a null name, which ends the list.
    SecretSchema s{};
    s.name = "org.chaserun.Credential";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "key";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// Set by the worker once the keyring failed, so that later operations do not wait on the bus.
bool g_keyringDown = false;

bool KeyringReachable(CredentialStore::Backend backend) {
  // This runs on the worker, as does the code that sets g_keyringDown, so the flag needs no lock.
  if (backend == CredentialStore::Backend::File || g_keyringDown) return false;
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return bus && *bus;
}

// True when the keyring answered (the outcome is then filled in).
bool RunKeyring(const Job& job, Outcome& out) {
  GError* error = nullptr;
  switch (job.op) {
    case Op::Save: {
      std::string label = "chaserun " + job.key;
      // Storing under a key that exists replaces its value. The label is for display; lookups go
      // by the "key" attribute.
      bool ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), job.secret.c_str(),
                                           nullptr, &error, "key", job.key.c_str(), nullptr);
      if (error) break;
      out.ok = ok;
      out.usedKeyring = true;
      return true;
    }
    case Op::Load: {
      gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "key", job.key.c_str(), nullptr);
      if (error) break;
      out.ok = true;
      out.usedKeyring = true;
      // Null without an error means that the keyring has no such key; Run then looks in the file.
      if (found) {
        out.secret = std::string(found);
        // Memory from libsecret goes back through its own function, which also clears it.
        secret_password_free(found);
      }
      return true;
    }
    case Op::Delete: {
      // The return value is not needed: false without an error means that nothing matched, which
      // is as good as deleted.
      secret_password_clear_sync(Schema(), nullptr, &error, "key", job.key.c_str(), nullptr);
      if (error) break;
      out.ok = true;
      out.usedKeyring = true;
      return true;
    }
  }
  // Reached by the breaks above, which are taken with error set. A single failure turns the
  // keyring off for the rest of the process, and the job at hand falls back to the file.
  g_error_free(error);
  g_keyringDown = true;
  return false;
}
#endif

// ---- owner-only file -------------------------------------------------------------------

enum class FileState { Missing, Ok, Corrupt, Error };

// Far more than a wallet record; a larger file is damaged.
constexpr size_t kMaxCredentialBytes = 1 << 20;

FileState ReadFile(const fs::path& file, std::map<std::string, std::string>& out, std::string& error) {
  // With O_NOFOLLOW a symbolic link in the file's place fails to open and ends as Error, not as
  // Missing.
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileState::Missing;
    error = "cannot read the credential file " + file.string() + ": " + std::strerror(errno);
    return FileState::Error;
  }
  struct stat st {};
  // Tested on the open descriptor, not the path, so the answer is about the very file that gets
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    error = "the credential file " + file.string() + " is not a file of this user; it is not used";
    return FileState::Error;
  }
  // 077 covers the group and other bits: 0644 leaves 044 and is tightened to 0600, while 0600
  // leaves 0 and is not touched.
  if (st.st_mode & 077) ::fchmod(fd, 0600);
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kMaxCredentialBytes) break;  // read no further: it is not ours
  }
  ::close(fd);
  // Exactly 1048576 bytes still pass; one more counts as damaged.
  if (text.size() > kMaxCredentialBytes) {
    Wipe(text);
    return FileState::Corrupt;
  }
  if (JsonTooDeep(text)) {
    Wipe(text);
    return FileState::Corrupt;
  }
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
  auto j = nlohmann::json::parse(text, nullptr, false);
  Wipe(text);
  if (j.is_discarded() || !j.is_object()) return FileState::Corrupt;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // One value that is not a string condemns the whole file. Entries read before it are already
    // in out, so the caller has to clear them.
    if (!it.value().is_string()) return FileState::Corrupt;
    out[it.key()] = it.value().get<std::string>();
  }
  return FileState::Ok;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take just part of the text, so the next turn goes on from done. An empty text
    // succeeds without a call.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Temp file (0600 from the start) + fsync + rename + fsync of the folder: a crash leaves
// either the old file or the new one.
bool WriteFile(const fs::path& folder, const std::map<std::string, std::string>& values, std::string& error) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    // A folder made here is restricted to its owner; one that already exists keeps its
    // permissions.
    if (!ec) fs::permissions(folder, fs::perms::owner_all, ec);
  }
  if (ec) {
    error = "cannot make the data folder " + folder.string() + ": " + ec.message();
    return false;
  }
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : values) j[k] = v;
  // Invalid UTF-8 is written as the replacement character instead of raising an exception.
  std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  j = nullptr;
  // The temp file lies in the target's folder because rename replaces a file atomically only
  // within one file system. mkstemp overwrites the six X's in place, so tmpl then holds the real
  // name.
  std::string tmpl = (folder / (std::string(".") + CredentialStore::kFileName + ".XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    error = "cannot write the credential file in " + folder.string() + ": " + std::strerror(errno);
    Wipe(text);
    return false;
  }
  ::fchmod(fd, 0600);
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Saved at once, since the calls that follow may overwrite errno.
  int writeErr = errno;
  Wipe(text);
  ::close(fd);
  fs::path target = folder / CredentialStore::kFileName;
  if (ok && ::rename(tmpl.c_str(), target.c_str()) != 0) {
    ok = false;
    writeErr = errno;
  }
  // The target has not been touched at this point, so the earlier credentials survive a failed
  // write.
  if (!ok) {
    ::unlink(tmpl.c_str());
    error = "cannot write the credential file " + target.string() + ": " + std::strerror(writeErr);
    return false;
  }
  // Best effort: the new file is already in place, so failing to open or sync the folder does not
  // fail the save.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void RunFile(const Job& job, Outcome& out) {
  out.usedFile = true;
  fs::path file = job.folder / CredentialStore::kFileName;
  std::map<std::string, std::string> values;
  FileState state = ReadFile(file, values, out.error);
  // The file exists but could not be opened or used, so nothing is written over it; ok stays
  // false.
  if (state == FileState::Error) return;
  if (state == FileState::Corrupt) {
    if (job.op == Op::Load) {
      out.error = "the credential file " + file.string() + " is unreadable; it is left as it is";
      return;
    }
    // Kept aside rather than overwritten, so that nothing is lost.
    fs::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    fs::rename(file, aside, ec);
    out.error = "the credential file " + file.string() + " was unreadable and is kept as " + aside.string();
    // Drops what ReadFile had gathered before it met the damage. A save then writes a fresh file
    // holding its one key, and a delete finds nothing to remove.
    values.clear();
  }
  switch (job.op) {
    case Op::Load: {
      out.ok = true;
      auto it = values.find(job.key);
      if (it != values.end()) out.secret = it->second;
      break;
    }
    case Op::Save:
      values[job.key] = job.secret;
      out.ok = WriteFile(job.folder, values, out.error);
      break;
    case Op::Delete:
      // Deleting an absent key is a success and writes nothing.
      if (state == FileState::Missing || values.erase(job.key) == 0) {
        out.ok = true;
        break;
      }
      out.ok = WriteFile(job.folder, values, out.error);
      break;
  }
  for (auto& [k, v] : values) Wipe(v);
}

Outcome Run(Job& job) {
  Outcome out;
  // If the keyring fails during the call, the same job goes on to the file below.
  if (KeyringReachable(job.backend) && RunKeyring(job, out)) {
    // A value kept in the file by an earlier run without a keyring is still found, and a
    // saved or deleted key leaves no stale copy behind in the file.
    if (job.op == Op::Load && !out.secret) {
      // A separate outcome, of which just the secret is taken: out still reports the keyring as
      // the place used, so no file warning follows.
      Outcome fileOut;
      RunFile(job, fileOut);
      if (fileOut.secret) out.secret = std::move(fileOut.secret);
    } else if (job.op != Op::Load) {
      Job drop = job;
      drop.op = Op::Delete;
      // The keyring's answer stands as the result, whatever becomes of the file copy.
      Outcome ignored;
      RunFile(drop, ignored);
    }
    return out;
  }
  RunFile(job, out);
  return out;
}

// ---- the worker ----------------------------------------------------------------------

class Store {
 public:
  ~Store() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Set under the lock so that the worker cannot miss it between testing its condition and
      // going to sleep. The job in progress finishes; those still queued are not run.
      m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  void Push(Job job) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
#ifndef __EMSCRIPTEN__
      // Started with the first job, so a program that stores nothing has no worker. The lock keeps
      // two callers from both starting one.
      if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
#endif
      m_jobs.push_back(std::move(job));
    }
#ifdef __EMSCRIPTEN__
    // A page has one thread: the job runs now, its callback still waits for the next frame.
    RunQueued();
#else
    m_wake.notify_one();
#endif
  }

  // Finished jobs in the order they ran.
  std::deque<std::pair<std::function<void(Outcome&)>, Outcome>> TakeDone() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Hands over the whole batch, so callbacks run without the lock and may push new jobs.
    return std::exchange(m_done, {});
  }

  void AfterMainThread(const Outcome& o) {
    if (o.usedKeyring) m_lastProtected = true;
    // The file alone held the secret. The warning comes once per data folder, since SetDataFolder
    // resets m_warned.
    if (o.usedFile && !o.usedKeyring) {
      m_lastProtected = false;
      if (!m_warned) {
        m_warned = true;
        Log::Warning("no keyring answered: credentials are kept in " + (m_folder / CredentialStore::kFileName).string() +
                     ", readable only by this user but not protected");
      }
    }
    if (!o.error.empty()) Log::Error(o.error);
  }

  // These four fields are not covered by m_mutex: the worker does not read them but works from the
  // copies in its job.
  fs::path m_folder = DefaultFolder();
  CredentialStore::Backend m_backend = CredentialStore::Backend::Auto;
  bool m_warned = false;
  std::optional<bool> m_lastProtected;

 private:
  static fs::path DefaultFolder() {
    // A relative XDG_DATA_HOME is ignored. With "/data" the result is "/data/chaserun"; without
    // it, a HOME of "/home/u" gives "/home/u/.local/share/chaserun". With neither, the folder is
    // relative to the working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x) / "chaserun";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/chaserun";
    return fs::path("chaserun-data");
  }

#ifdef __EMSCRIPTEN__
  void RunQueued() {
    while (!m_jobs.empty()) {
      Job job = std::move(m_jobs.front());
      m_jobs.pop_front();
      Outcome out = Run(job);
      Wipe(job.secret);
      if (job.waiter)
        job.waiter->set_value(std::move(out));
      else
        m_done.emplace_back(std::move(job.finish), std::move(out));
    }
  }
#endif

  void Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
      // Tested before the queue, so stopping does not wait for the remaining jobs.
      if (m_stop) return;
      Job job = std::move(m_jobs.front());
      m_jobs.pop_front();
      // Released while the job runs, so that Push and TakeDone do not wait for the disk or the
      // keyring.
      lock.unlock();
      Outcome out = Run(job);
      Wipe(job.secret);
      lock.lock();
      if (job.waiter)
        job.waiter->set_value(std::move(out));
      else
        m_done.emplace_back(std::move(job.finish), std::move(out));
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  std::deque<std::pair<std::function<void(Outcome&)>, Outcome>> m_done;
  std::thread m_thread;
  bool m_stop = false;
};

Store& S() {
  // Built on first use; its destructor joins the worker at program exit.
  static Store s;
  return s;
}

Outcome RunAndWait(Op op, std::string key, std::string secret) {
  std::promise<Outcome> promise;
  auto future = promise.get_future();
  Job job{op, std::move(key), std::move(secret), S().m_folder, S().m_backend, {}, &promise};
  S().Push(std::move(job));
  // Blocks until the jobs pushed earlier are done too, so a LoadNow after a Save sees the saved
  // value, even though that Save's callback still waits for Drain.
  Outcome out = future.get();
  // Called here because an outcome sent to a waiter does not pass through Drain.
  S().AfterMainThread(out);
  return out;
}

}  // namespace

// Drains finished operations early in each frame.
class CredentialSystem : public System {
 public:
  void EarlyUpdate() override { CredentialStore::Drain(); }
  SystemOrder order() const override { return SystemOrder::Credentials; }
};

namespace {
void Enqueue(Op op, std::string key, std::string secret, std::function<void(Outcome&)> finish) {
  // Makes sure that the current world has the system that drains results. Without a world,
  // callbacks wait until Drain is called directly.
  if (World::HasCurrent()) World::Current().GetSystem<CredentialSystem>();
  S().Push(Job{op, std::move(key), std::move(secret), S().m_folder, S().m_backend, std::move(finish), nullptr});
}
}  // namespace

void CredentialStore::SetDataFolder(const fs::path& folder) {
  // Queued operations finish against the folder they were given.
  S().m_folder = folder;
  S().m_warned = false;
}

fs::path CredentialStore::dataFolder() { return S().m_folder; }
// Applies to operations started from now on; queued ones keep the backend they were given.
void CredentialStore::SetBackend(Backend backend) { S().m_backend = backend; }

void CredentialStore::Save(std::string key, std::string secret, SaveDone done) {
  Enqueue(Op::Save, std::move(key), std::move(secret), [done = std::move(done)](Outcome& o) {
    if (done) done(o.ok);
  });
}

void CredentialStore::Load(std::string key, LoadDone done) {
  Enqueue(Op::Load, std::move(key), {}, [done = std::move(done)](Outcome& o) {
    // A failed load and an unknown key look the same to the callback: both give nullopt.
    if (done) done(o.ok ? std::move(o.secret) : std::nullopt);
  });
}

void CredentialStore::Delete(std::string key, SaveDone done) {
  Enqueue(Op::Delete, std::move(key), {}, [done = std::move(done)](Outcome& o) {
    if (done) done(o.ok);
  });
}

bool CredentialStore::SaveNow(std::string key, std::string secret) {
  return RunAndWait(Op::Save, std::move(key), std::move(secret)).ok;
}

std::optional<std::string> CredentialStore::LoadNow(std::string key) {
  Outcome o = RunAndWait(Op::Load, std::move(key), {});
  return o.ok ? std::move(o.secret) : std::nullopt;
}

bool CredentialStore::DeleteNow(std::string key) { return RunAndWait(Op::Delete, std::move(key), {}).ok; }

void CredentialStore::Drain() {
  // Takes what is finished now; an operation started by one of these callbacks reports in a later
  // Drain.
  auto done = S().TakeDone();
  for (auto& [finish, outcome] : done) {
    // Logging and the protection state come first, so a callback that asks lastWasProtected gets
    // the answer for its own operation.
    S().AfterMainThread(outcome);
    if (finish) finish(outcome);
    // Clears a secret that no callback took over.
    if (outcome.secret) Wipe(*outcome.secret);
  }
}

// Empty until a first outcome has been handled on the main thread.
std::optional<bool> CredentialStore::lastWasProtected() { return S().m_lastProtected; }

}  // namespace engine
