/*
 * Runs a service inside the test process on a background thread and talks to it over HTTPS. A
 * Harness prepares the options, binds, starts the thread and then builds the ApiClient that its
 * Get, Post and Raw pass through. Replies end up in Reply, where a failed connection shows as
 * status 0. The clock belongs to the Harness, so a test moves the service's time by changing it.
 */
#include "tests/service/ServiceHarness.h"

#include <unistd.h>

#include <random>

#include "service/Crypto.h"

namespace fs = std::filesystem;

namespace service_test {

fs::path TempDir(const std::string& tag) {
  std::random_device rd;
  // The process id and a random number keep tests that run in parallel out of each other's
  // folders.
  fs::path dir = fs::temp_directory_path() /
                 ("nftsvc-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(rd() % 1000000));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void RemoveTree(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

Harness::Harness(nftservice::ServiceOptions opt) {
  m_dir = opt.dataDir.empty() ? TempDir("svc") : opt.dataDir;
  opt.dataDir = m_dir;
  opt.quiet = true;
  // A thread count left at its default becomes 16; another value is the test's own choice and
  // stays.
  opt.threads = opt.threads == nftservice::ServiceOptions{}.threads ? 16 : opt.threads;
  // Only the exact value 50 is replaced; a limit a test sets, such as 1, stays in force.
  if (opt.rateLimit == 50) opt.rateLimit = 0;
  opt.clock = [this] { return clock.load(); };
  m_service = std::make_unique<nftservice::Service>(opt);
  // Bind yields the port before Run blocks its thread; waiting for the running state keeps the
  // first request from coming too early.
  m_port = m_service->Bind();
  m_thread = std::thread([this] { m_service->Run(); });
  m_service->WaitUntilRunning();
  m_api = std::make_unique<ApiClient>(m_port, m_service->CaFile());
}

// Order matters: Stop lets Run return, the join waits for that, and the service is destroyed
// before its folder goes. A data folder passed in by the test is deleted too.
Harness::~Harness() {
  m_service->Stop();
  m_thread.join();
  m_service.reset();
  std::error_code ec;
  fs::remove_all(m_dir, ec);
}

// A new client for each request, so threads that share an ApiClient share no connection.
std::unique_ptr<httplib::SSLClient> ApiClient::Client() const {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", m_port);
  c->set_ca_cert_path(m_ca.c_str());
  c->enable_server_certificate_verification(true);
  c->set_connection_timeout(5);
  c->set_read_timeout(10);
  return c;
}

// No answer leaves status 0, and a body that is not JSON becomes a discarded value; ok() is false
// for both.
static Reply Read(const httplib::Result& r) {
  Reply out;
  if (!r) return out;
  out.status = r->status;
  out.body = json::parse(r->body, nullptr, false);
  return out;
}

Reply ApiClient::Get(const std::string& word, const httplib::Params& fields, const std::string& token) {
  httplib::Headers headers;
  // The token is sent bare, with no scheme before it; an empty one sends no header at all.
  if (!token.empty()) headers.emplace("authorization", token);
  return Read(Client()->Get(("/api/v1/" + word).c_str(), fields, headers));
}

Reply ApiClient::Post(const std::string& word, const httplib::Params& fields, const std::string& token) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("authorization", token);
  return Read(Client()->Post(("/api/v1/" + word).c_str(), headers, fields));
}

httplib::Result ApiClient::Raw(const std::string& path) { return Client()->Get(path.c_str()); }
httplib::Result ApiClient::RawPost(const std::string& path, const std::string& body, const std::string& type) {
  return Client()->Post(path.c_str(), body, type.c_str());
}

Reply Harness::Get(const std::string& word, const httplib::Params& fields, const std::string& token) {
  return m_api->Get(word, fields, token);
}
Reply Harness::Post(const std::string& word, const httplib::Params& fields, const std::string& token) {
  return m_api->Post(word, fields, token);
}
httplib::Result Harness::Raw(const std::string& path) { return m_api->Raw(path); }

std::string Harness::RegisterPayload(const std::string& text) const {
  return nftservice::Base64(m_service->EncryptForRegistration(text));
}

// Returns the login's token, not the registration's, or an empty string if either step is refused;
// words and address are then left untouched.
std::string Harness::NewPlayer(std::string* words, std::string* address) {
  Reply reg = Post("wallet:register",
                   {{"gid", "1011"}, {"data", RegisterPayload(R"({"countryCode":"NL","timezone":"+01:00"})")}});
  if (!reg.ok()) return "";
  std::string phrase = reg.data().at("words");
  Reply login = Post("wallet:login", {{"mnemonic", phrase}});
  if (!login.ok()) return "";
  if (words) *words = phrase;
  if (address) *address = login.data().at("walletAddress");
  return login.data().at("token");
}

}  // namespace service_test
