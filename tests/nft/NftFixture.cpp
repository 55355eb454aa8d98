/*
 * Gives the NFT tests something to talk to: a scripted service with canned replies, a real service
 * run as a child process, a fresh RSA key pair and the config file that points the client at a
 * service. A request to the scripted service is cut down to its path word, waits while that word
 * is held, and then gets the reply stored for it or a 404. Replies, held words and the closing
 * flag are shared between the tests and the answering callback under one mutex. A final helper
 * searches a finished game for secrets left behind.
 */
#include "tests/nft/NftFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <fstream>

#include "engine/core/Inspector.h"
#include "engine/net/CredentialStore.h"
#include "engine/net/JsonMap.h"

namespace nft_test {

namespace {

// Base64 takes four characters for every three bytes begun, so 256 bytes need 344. EVP_EncodeBlock
// also writes a closing zero byte, which lands on the string's own terminator.
std::string B64(const unsigned char* data, size_t n) {
  std::string out(4 * ((n + 2) / 3), '\0');
  int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
  out.resize(static_cast<size_t>(len));
  return out;
}

// The number is written big-endian without leading zeros, 256 bytes for a 2048-bit modulus.
// OpenSSL allocates it because the pointer starts as null, so it has to be freed here.
std::string B64OfBn(EVP_PKEY* key, const char* name) {
  BIGNUM* bn = nullptr;
  EVP_PKEY_get_bn_param(key, name, &bn);
  std::string bytes(static_cast<size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
  BN_free(bn);
  return B64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

// The XML carries just the modulus and the exponent, which is all the client needs to encrypt; the
// private part stays in m_key for Decrypt.
TestKeyPair::TestKeyPair() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  m_key = key;
  m_xml = "<RSAKeyValue><Modulus>" + B64OfBn(key, OSSL_PKEY_PARAM_RSA_N) + "</Modulus><Exponent>" +
          B64OfBn(key, OSSL_PKEY_PARAM_RSA_E) + "</Exponent></RSAKeyValue>";
}

TestKeyPair::~TestKeyPair() { EVP_PKEY_free(static_cast<EVP_PKEY*>(m_key)); }

// Gives none for text that is not Base64 and for a cipher text that does not fit the padding, so a
// test can check that the wrong padding fails.
std::optional<std::string> TestKeyPair::Decrypt(const std::string& base64, int padding) const {
  std::string cipher(base64.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()),
                          reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding characters as zero bytes: 344 characters give 258, and the two
  // "=" at the end must come off to reach the 256 bytes the key expects.
  size_t pad = base64.size() - base64.find_last_not_of('=') - 1;
  cipher.resize(static_cast<size_t>(n) - pad);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(static_cast<EVP_PKEY*>(m_key), nullptr);
  std::optional<std::string> out;
  size_t size = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
  // The first decrypt call has no output buffer and just reports how much room is needed, which
  // can be more than the text takes. The second call sets the real length.
  if (EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, padding) > 0 &&
      EVP_PKEY_decrypt(ctx, nullptr, &size, in, cipher.size()) > 0) {
    std::string plain(size, '\0');
    if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(plain.data()), &size, in, cipher.size()) > 0) {
      plain.resize(size);
      out = plain;
    }
  }
  EVP_PKEY_CTX_free(ctx);
  return out;
}

// Scripts the words a start-up or wallet test usually needs; a test replaces any of them with
// Reply. The login reply carries no phrase, and its refresh time of 2 is long past.
FakeService::FakeService() : m_server([this](const Request& r) { return Answer(r); }) {
  Reply("server:status", Ok(R"({"status":"running","version":1,"forceUpdateMinVersion":50})"));
  Reply("wallet:register", Ok(std::string(R"({"walletAddress":")") + kAddress + R"(","words":")" + kWords +
                              R"(","userId":7,"userName":"hippo7","token":"reg-token"})"));
  Reply("wallet:login", Ok(std::string(R"({"walletAddress":")") + kAddress + R"(","token":")" + kToken +
                           R"(","userId":7,"userName":"hippo7","loginTime":1,"refreshTime":2,"expiresIn":3})"));
}

// Answer looks the reply up after its wait, so a change made here also reaches a request that is
// being held at the time.
void FakeService::Reply(const std::string& word, Response response) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_replies[word] = std::move(response);
}

// The data is pasted in as it is, so it must already be valid JSON.
FakeService::Response FakeService::Ok(const std::string& dataJson) {
  return Response{200, R"({"code":"0","msg":"ok","success":true,"data":)" + dataJson + "}"};
}

// A refusal by the service and not a transport error: the status is 200 and success is false. The
// message is not escaped, so it may not contain quotes.
FakeService::Response FakeService::Failed(const std::string& msg) {
  return Response{200, R"({"code":"1","msg":")" + msg + R"(","success":false})"};
}

// "/api/v1/user:profile?x=1" gives "user:profile". A path outside the prefix is returned whole, so
// it cannot be mistaken for a word.
std::string FakeService::WordOf(const std::string& target) {
  std::string path = target.substr(0, target.find('?'));
  const std::string prefix = "/api/v1/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

std::vector<FakeService::Request> FakeService::requests(const std::string& word) const {
  std::vector<Request> out;
  for (const Request& r : m_server.requests())
    if (WordOf(r.target) == word) out.push_back(r);
  return out;
}

// A test may end while a word is still held. Waking the waiting answers here, before the members
// are destroyed, keeps the server from being taken down around a blocked request.
FakeService::~FakeService() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_closing = true;
  m_released.notify_all();
}

void FakeService::Hold(const std::string& word) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_held.insert(word);
}

// Requests for different words wait on the same condition, so all are woken and each checks its
// own word again.
void FakeService::Release(const std::string& word) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_held.erase(word);
  m_released.notify_all();
}

FakeService::Response FakeService::Answer(const Request& r) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const std::string word = WordOf(r.target);
  // The wait gives up the mutex, which is what lets Release, Reply and the destructor run in the
  // meantime.
  m_released.wait(lock, [&] { return m_closing || !m_held.count(word); });
  auto it = m_replies.find(word);
  // The reply is copied while the lock is still held, so a Reply at the same moment cannot change
  // it halfway.
  return it == m_replies.end() ? Response{404, R"({"code":"404","success":false})"} : it->second;
}

namespace {
struct ConfigFile {
  int Android_id = 1001;
  std::string Android_RSAKey, IOS_RSAKey, TestRSAKey, ProductionUrl, TestUrl;
  int64_t Version = 100;
  std::string discord = "https://discord.chaserun.invalid/";
  static void Map(engine::JsonMapper<ConfigFile>& m) {
    m("Android_id", &ConfigFile::Android_id)("Android_RSAKey", &ConfigFile::Android_RSAKey)(
        "IOS_RSAKey", &ConfigFile::IOS_RSAKey)("TestRSAKey", &ConfigFile::TestRSAKey)(
        "ProductionUrl", &ConfigFile::ProductionUrl)("TestUrl", &ConfigFile::TestUrl)("Version", &ConfigFile::Version)(
        "discord", &ConfigFile::discord);
  }
};
}  // namespace

namespace {
std::filesystem::path BuildDir() {
  const char* d = std::getenv("CHASERUN_BUILD_DIR");
  return d ? std::filesystem::path(d) : std::filesystem::current_path();
}
}  // namespace

// Leaves early without an address when the program has not been built or no pipe can be made, and
// up() then says false.
RealService::RealService(const std::vector<std::string>& extra) {
  std::filesystem::path exe = BuildDir() / "nft-service";
  if (!std::filesystem::exists(exe)) return;
  // Port 0 lets the system pick a free one, so test runs can go side by side; the real address has
  // to be read from the output.
  std::vector<std::string> args{exe.string(),  "--data-dir", m_dir.path().string(), "--listen",
                                "127.0.0.1:0", "--quiet",    "--no-chain"};
  args.insert(args.end(), extra.begin(), extra.end());
  // These pointers lead into the strings of args, which must not change from here on. The list is
  // built before the fork, so the child has little left to do before execv.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return;
  m_pid = fork();
  if (m_pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execv(argv[0], argv.data());
    // Reached if execv fails. _exit skips the exit handlers and buffered output the child
    // inherited from the test process.
    _exit(127);
  }
  // With the parent's write end still open, the read below would wait forever if the child died
  // without printing a line.
  close(out[1]);
  // The service says where it listens once it does.
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  size_t at = line.find("https://");
  if (at != std::string::npos) m_url = line.substr(at);
}

// The wait makes sure the process has ended before its data folder is removed. The check also
// covers a failed fork: passing -1 to kill would signal every process the user may reach.
RealService::~RealService() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
}

bool RealService::up() const { return !m_url.empty() && std::filesystem::exists(client() / "NFT_Config.json"); }

// Arguments go through the shell unquoted, so one string can hold several. The result is the raw
// status of std::system: 0 means success, but other values are not plain exit codes.
int RealService::Admin(const std::string& args) const {
  std::string cmd = "\"" + (BuildDir() / "nft-service").string() + "\" admin --data-dir \"" + m_dir.path().string() +
                    "\" " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

void WriteConfig(const testing_support::TempDir& dir, const std::string& baseUrl, const std::string& keyXml,
                 long long version) {
  // All key and address fields get the same value, so it does not matter which of them the client
  // picks for its platform or mode.
  ConfigFile c;
  c.Android_RSAKey = c.IOS_RSAKey = c.TestRSAKey = keyXml;
  c.ProductionUrl = c.TestUrl = baseUrl;
  c.Version = version;
  dir.Write("NFT_Config.json", engine::JsonMap::Write(c));
}

void ExpectNoSecretsLeft(const testing_support::BootedGame& game, const std::vector<std::string>& secrets) {
  std::string dump = engine::Inspector::SceneJson();
  for (const std::string& secret : secrets) {
    SCOPED_TRACE(secret);
    // An empty string is found in any text, so it would fail every check below without saying
    // anything about the game.
    ASSERT_FALSE(secret.empty());
    for (const auto& l : game.log.lines()) EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
    EXPECT_EQ(dump.find(secret), std::string::npos);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game.data.path())) {
      // The credential store's file is where secrets are meant to be kept, so it alone is left out
      // of the search.
      if (!entry.is_regular_file() || entry.path().filename() == engine::CredentialStore::kFileName) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
    }
  }
}

}  // namespace nft_test
