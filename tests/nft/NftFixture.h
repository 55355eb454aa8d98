#pragma once
// A scripted NFT service on loopback and the content overlay that points the client at it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "src/nft/api/Result.h"
#include "tests/common/BootedGame.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/net/LoopbackServer.h"

namespace nft_test {

// Starts a service call and steps the game with `stepUntil(done, seconds)` until its callback ran.
template <class R, class StepUntil>
std::optional<R> AwaitReply(StepUntil&& stepUntil, const std::function<void(NFT::ResultCallback<R>)>& start) {
  bool done = false;
  std::optional<R> out;
  start([&](std::optional<R> r) {
    out = std::move(r);
    done = true;
  });
  EXPECT_TRUE(stepUntil([&] { return done; }, 10.0f));
  return out;
}

// An RSA key pair made for the test: the public half in the XML key form the client reads.
class TestKeyPair {
 public:
  TestKeyPair();
  ~TestKeyPair();
  TestKeyPair(const TestKeyPair&) = delete;
  TestKeyPair& operator=(const TestKeyPair&) = delete;
  const std::string& xml() const { return m_xml; }
  // The Base64 cipher decrypted with the given padding (RSA_PKCS1_PADDING, RSA_PKCS1_OAEP_PADDING);
  // none when it does not decrypt.
  std::optional<std::string> Decrypt(const std::string& base64, int padding) const;

 private:
  void* m_key = nullptr;  // EVP_PKEY
  std::string m_xml;
};

// Answers every path word under /api/v1/ from a table; unscripted words answer 404.
class FakeService {
 public:
  using Request = net_test::LoopbackServer::Request;
  using Response = net_test::LoopbackServer::Response;

  static constexpr const char* kWords =
      "abandon ability able about above absent absorb abstract absurd abuse access accident";
  static constexpr const char* kToken = "tok-1a2b3c";
  static constexpr const char* kAddress = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";

  FakeService();
  ~FakeService();
  // The reply to a path word ("server:status"); the defaults are a running service, a
  // registration with kAddress and kWords, and a login with kToken.
  void Reply(const std::string& word, Response response);
  // Requests for a held word wait unanswered until it is released (a reply that comes late).
  void Hold(const std::string& word);
  void Release(const std::string& word);
  static Response Ok(const std::string& dataJson);
  static Response Failed(const std::string& msg);

  std::string BaseUrl() const { return m_server.Url("/api/v1/"); }
  std::string Url(const std::string& path) const { return m_server.Url(path); }  // a page beside the API
  std::vector<Request> requests() const { return m_server.requests(); }
  std::vector<Request> requests(const std::string& word) const;
  int count(const std::string& word) const { return static_cast<int>(requests(word).size()); }
  // The path word of a request target ("/api/v1/user:profile?x=1" -> "user:profile").
  static std::string WordOf(const std::string& target);

 private:
  Response Answer(const Request& r);
  mutable std::mutex m_mutex;
  std::condition_variable m_released;
  std::map<std::string, Response> m_replies;
  std::set<std::string> m_held;
  bool m_closing = false;
  net_test::LoopbackServer m_server;
};

// `nft-service` as its own process on a free loopback port with a fresh data folder; stopped
// when it goes. `extra` adds arguments ("--level-seconds", "0").
class RealService {
 public:
  explicit RealService(const std::vector<std::string>& extra = {});
  ~RealService();
  RealService(const RealService&) = delete;
  RealService& operator=(const RealService&) = delete;
  // Listening, with its client overlay written.
  bool up() const;
  // The overlay folder for the game's --resources.
  std::filesystem::path client() const { return m_dir.path() / "client"; }
  // `nft-service admin ARGS` on its folder; the exit code.
  int Admin(const std::string& args) const;

 private:
  testing_support::TempDir m_dir;
  int m_pid = -1;
  std::string m_url;
};

// A content folder holding an NFT_Config that points at `baseUrl` with `key` as every key.
void WriteConfig(const testing_support::TempDir& dir, const std::string& baseUrl, const std::string& keyXml,
                 long long version = 100);

// None of `secrets` in the game's log, in a scene dump, or in any file of its data folder but
// the credential store's own.
void ExpectNoSecretsLeft(const testing_support::BootedGame& game, const std::vector<std::string>& secrets);

}  // namespace nft_test
