/*
 * Drives CredentialStore against a temporary folder and checks that secrets survive saving and
 * loading, that the file stays private to its owner, that damaged or linked files are handled, and
 * that secrets stay out of the log. The fixture selects the file backend and a fresh folder before
 * a test and returns to Auto afterwards, since both settings are static. Calls ending in Now wait
 * for their result, while the others deliver it through callbacks during World::Step. The last
 * test starts its own session bus and keyring, and is skipped where those programs are absent.
 */
#include "engine/net/CredentialStore.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/common/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::CredentialStore;
using engine::LogCapture;
using engine::LogLevel;

// SecretLogged searches for the first word of this text, so the two must change together.
constexpr const char* kSecret = "abandon ability able about above absent absorb abstract absurd abuse access accident";

struct CredentialStoreTest : ::testing::Test {
  // Declared first because folder is built from it and file from folder, and members are
  // initialised in this order.
  testing_support::TempDir dir;
  fs::path folder = dir / "data";
  fs::path file = folder / CredentialStore::kFileName;
  engine::World world;

  void SetUp() override {
    // Auto may use a keyring when one answers, which would leave no file for these tests to
    // inspect.
    CredentialStore::SetBackend(CredentialStore::Backend::File);
    CredentialStore::SetDataFolder(folder);
  }
  void TearDown() override { CredentialStore::SetBackend(CredentialStore::Backend::Auto); }

  static unsigned Mode(const fs::path& p) {
    // Zeroed so that a failed stat yields 0, which matches none of the modes expected here.
    struct stat st {};
    ::stat(p.c_str(), &st);
    // Keeps the permission bits and drops the file type.
    return st.st_mode & 0777;
  }
  static int Warnings(const LogCapture& log) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == LogLevel::Warning;
    return n;
  }
  static bool SecretLogged(const LogCapture& log) {
    for (const auto& l : log.lines())
      if (l.text.find("abandon") != std::string::npos) return true;
    return false;
  }
};

TEST_F(CredentialStoreTest, FileFallbackKeepsSecretsInAnOwnerOnlyFileWithOneWarning) {
  LogCapture log;
  ASSERT_TRUE(CredentialStore::SaveNow("NFT_WalletData", kSecret));
  EXPECT_EQ(Mode(file), 0600u);
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(CredentialStore::LoadNow("NFT_WalletData"), kSecret);
  ASSERT_TRUE(CredentialStore::SaveNow("other", "second"));
  EXPECT_EQ(CredentialStore::LoadNow("NFT_WalletData"), kSecret) << "saving one key keeps the others";
  EXPECT_EQ(CredentialStore::LoadNow("missing"), std::nullopt);
  EXPECT_EQ(CredentialStore::lastWasProtected(), false);

  // All the saves and loads above together may warn about the unprotected file only once.
  EXPECT_EQ(Warnings(log), 1);
  EXPECT_FALSE(SecretLogged(log));
  // Only the store itself is left in the folder: no temporary files.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{CredentialStore::kFileName});

  ASSERT_TRUE(CredentialStore::DeleteNow("NFT_WalletData"));
  EXPECT_EQ(CredentialStore::LoadNow("NFT_WalletData"), std::nullopt);
  EXPECT_EQ(CredentialStore::LoadNow("other"), "second");
  // Deleting a key that was never saved counts as success.
  EXPECT_TRUE(CredentialStore::DeleteNow("never-saved"));
}

TEST_F(CredentialStoreTest, AsyncCallbacksRunInsideAFrameInOrder) {
  std::vector<std::string> events;
  // The callbacks hold events by reference, so they must have run before this test returns; the
  // Step below sees to that.
  CredentialStore::Save("k", "v1", [&](bool ok) { events.push_back(ok ? "saved" : "save failed"); });
  CredentialStore::Load("k", [&](std::optional<std::string> s) { events.push_back("loaded " + s.value_or("none")); });
  CredentialStore::Delete("k", [&](bool ok) { events.push_back(ok ? "deleted" : "delete failed"); });
  CredentialStore::Load("k", [&](std::optional<std::string> s) { events.push_back("loaded " + s.value_or("none")); });
  EXPECT_TRUE(events.empty()) << "callbacks never run inside the call";
  // A waiting call queues behind the others, so every earlier one has finished after it.
  CredentialStore::LoadNow("k");
  // The work is done by now, yet the results are still held back until a frame runs.
  EXPECT_TRUE(events.empty());
  world.Step(1.0f / 60.0f);
  // The order shows that requests ran as issued: the first load sees the saved value, and the one
  // after the delete finds nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"saved", "loaded v1", "deleted", "loaded none"}));
}

TEST_F(CredentialStoreTest, KeysAreDataNotPaths) {
  for (const char* key : {"../../escape", "/etc/passwd", "钱包", "a\nb", ""}) {
    ASSERT_TRUE(CredentialStore::SaveNow(key, std::string("value of ") + key)) << key;
    EXPECT_EQ(CredentialStore::LoadNow(key), std::string("value of ") + key);
  }
  EXPECT_FALSE(fs::exists(dir / "escape"));
  // Five keys, some of them shaped like paths, still leave a single entry in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(CredentialStoreTest, FileOpenToOthersIsTightenedWhenRead) {
  ASSERT_TRUE(CredentialStore::SaveNow("k", "v"));
  // Opens the file to mode 0644. Loading alone must bring it back to 0600 and still return the
  // value.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(CredentialStore::LoadNow("k"), "v");
  EXPECT_EQ(Mode(file), 0600u);
}

TEST_F(CredentialStoreTest, UnreadableFileIsKeptAsideNotOverwritten) {
  fs::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load.
  std::ofstream(file) << "{not json";
  LogCapture log;
  EXPECT_EQ(CredentialStore::LoadNow("k"), std::nullopt);
  EXPECT_TRUE(fs::exists(file)) << "a read never destroys the file";
  // The save moves the unreadable file aside before writing a new one, so whatever it held can
  // still be recovered.
  ASSERT_TRUE(CredentialStore::SaveNow("k", kSecret));
  EXPECT_EQ(CredentialStore::LoadNow("k"), kSecret);
  fs::path aside = file;
  // Appends to the file name itself; the / operator would have made a child path.
  aside += ".corrupt";
  std::ifstream in(aside);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "{not json");
  EXPECT_FALSE(SecretLogged(log));
  EXPECT_GE(log.lines().size(), 2u);
}

TEST_F(CredentialStoreTest, SymlinkInPlaceOfTheFileIsNotFollowed) {
  fs::create_directories(folder);
  std::ofstream(dir / "elsewhere") << R"({"k":"planted"})";
  fs::create_symlink(dir / "elsewhere", file);
  LogCapture log;
  // The load must come back empty and leave a log line, not return the value placed behind the
  // link.
  EXPECT_EQ(CredentialStore::LoadNow("k"), std::nullopt);
  EXPECT_FALSE(log.lines().empty());
}

// A private session bus with an unlocked keyring daemon, for as long as it lives.
class SessionKeyring {
 public:
  explicit SessionKeyring(const fs::path& home) : m_home(home) {
    // Leaves ready() false, which makes the test skip instead of fail.
    if (!fs::exists("/usr/bin/dbus-daemon") || !fs::exists("/usr/bin/gnome-keyring-daemon")) return;
    fs::create_directories(home / "share");
    // Set before the daemons start, because they inherit the environment. It keeps their files
    // inside the test's folder and away from the user's own keyring.
    SetEnv("HOME", home.string());
    SetEnv("XDG_DATA_HOME", (home / "share").string());
    SetEnv("XDG_RUNTIME_DIR", home.string());
    // The daemon prints its address and then its process id, one per line, hence 2 lines.
    std::string out = Run({"dbus-daemon", "--session", "--print-address=1", "--print-pid=1", "--fork"}, nullptr, 2);
    size_t nl = out.find('\n');
    if (nl == std::string::npos) return;
    m_busPid = std::atoi(out.c_str() + nl + 1);
    // Must come before the keyring daemon starts, as that finds the bus through this variable.
    SetEnv("DBUS_SESSION_BUS_ADDRESS", out.substr(0, nl));
    // The password goes in on standard input.
    Run({"gnome-keyring-daemon", "--unlock", "--components=secrets", "--daemonize"}, "test-password", 0);
    m_ready = m_busPid > 0;
  }
  ~SessionKeyring() {
    // The check also protects kill, where -1 would signal every process it may reach. The wait
    // takes 10 ms steps and gives up after 1000, about ten seconds.
    if (m_busPid > 0) {
      ::kill(m_busPid, SIGTERM);  // the keyring daemon leaves with its bus
      // Both tidy their files as they go: the test's folder is removed only once they are gone,
      // or the two would remove it at once and leave pieces behind.
      for (int i = 0; i < 1000 && (Alive(m_busPid) || fs::exists(m_home / "keyring" / "control")); ++i)
        ::usleep(10000);
    }
    // Undone in reverse, so a variable set twice ends with its oldest value. An empty optional
    // means it did not exist before and is removed again.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  bool ready() const { return m_ready; }

 private:
  void SetEnv(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // Copies the old text now, because the pointer from getenv may not stay valid once setenv
    // runs.
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  // Runs a program (no shell), feeding `input` to it, and returns the first `lines` lines it
  // printed (a daemon keeps its output open, so the end of the output never comes).
  static std::string Run(std::vector<std::string> args, const char* input, int lines) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      if (lines > 0) {
        ::dup2(out[1], 1);
      } else {
        // With no lines wanted nobody reads the pipe, so the output is discarded.
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
      }
      ::close(in[1]);
      ::close(out[0]);
      // The pointers refer to the strings in args, which stay alive until exec replaces the
      // process. The list must end with a null.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (input) (void)!::write(in[1], input, std::strlen(input));
    ::close(in[1]);
    std::string text;
    char c;
    int seen = 0;
    // Reads one byte at a time to stop right at the last wanted newline. It also ends when the
    // output closes early, so the result may hold fewer lines.
    while (seen < lines && ::read(out[0], &c, 1) == 1) {
      text += c;
      seen += c == '\n';
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
  }
  // Running, not ended and waiting for a parent that no longer reaps it.
  static bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may contain one itself, so the last one is the
    // true end; the state letter follows after a space. For a process that is gone the text is
    // empty and the answer is false.
    size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z' && text[paren + 2] != 'X';
  }
  fs::path m_home;
  pid_t m_busPid = -1;
  bool m_ready = false;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(CredentialStoreTest, KeyringThatAnswersKeepsTheSecretOutOfTheDataFolder) {
  // A local object, so the daemons are stopped and the environment restored before the fixture
  // removes the folder.
  SessionKeyring keyring(dir / "home");
  if (!keyring.ready()) GTEST_SKIP() << "no session bus or keyring daemon here";
  // Replaces the file backend chosen in SetUp, so that the keyring is tried.
  CredentialStore::SetBackend(CredentialStore::Backend::Auto);
  LogCapture log;
  ASSERT_TRUE(CredentialStore::SaveNow("NFT_WalletData", kSecret));
  EXPECT_EQ(CredentialStore::lastWasProtected(), true);
  EXPECT_EQ(CredentialStore::LoadNow("NFT_WalletData"), kSecret);
  EXPECT_FALSE(fs::exists(file));
  // Unlike the file fallback, protected storage gives no cause for a warning.
  EXPECT_EQ(Warnings(log), 0);
  ASSERT_TRUE(CredentialStore::DeleteNow("NFT_WalletData"));
  EXPECT_EQ(CredentialStore::LoadNow("NFT_WalletData"), std::nullopt);
  EXPECT_FALSE(SecretLogged(log));
}

}  // namespace
