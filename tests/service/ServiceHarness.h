#pragma once
// A real service on 127.0.0.1 (a free port, a fresh data folder, a clock the test turns) and an
// HTTPS client that trusts only the service's own authority.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "service/Service.h"

namespace service_test {

using json = nlohmann::json;

std::filesystem::path TempDir(const std::string& tag);
void RemoveTree(const std::filesystem::path& dir);  // best effort: a leftover folder fails no test

struct Reply {
  int status = 0;
  json body;
  bool ok() const { return status == 200 && body.is_object() && body.value("success", false); }
  const json& data() const { return body.at("data"); }
};

// Requests to a service on 127.0.0.1:port that trust only `ca`.
class ApiClient {
 public:
  ApiClient(int port, std::filesystem::path ca) : m_port(port), m_ca(std::move(ca)) {}
  Reply Get(const std::string& word, const httplib::Params& fields = {}, const std::string& token = "");
  Reply Post(const std::string& word, const httplib::Params& fields = {}, const std::string& token = "");
  httplib::Result Raw(const std::string& path);
  httplib::Result RawPost(const std::string& path, const std::string& body, const std::string& type);
  std::unique_ptr<httplib::SSLClient> Client() const;

 private:
  int m_port;
  std::filesystem::path m_ca;
};

class Harness {
 public:
  explicit Harness(nftservice::ServiceOptions opt = {});
  ~Harness();

  Reply Get(const std::string& word, const httplib::Params& fields = {}, const std::string& token = "");
  Reply Post(const std::string& word, const httplib::Params& fields = {}, const std::string& token = "");
  httplib::Result Raw(const std::string& path);  // any GET, e.g. a picture
  ApiClient& api() { return *m_api; }

  std::string RegisterPayload(const std::string& json) const;
  // A new wallet: registration then the login the game does next; the token.
  std::string NewPlayer(std::string* words = nullptr, std::string* address = nullptr);

  void Advance(long long ms) { clock += ms; }
  long long now() const { return clock.load(); }
  nftservice::Service& service() { return *m_service; }
  const std::filesystem::path& dir() const { return m_dir; }

  std::atomic<long long> clock{1800000000000LL};

 private:
  std::filesystem::path m_dir;
  std::unique_ptr<ApiClient> m_api;
  std::unique_ptr<nftservice::Service> m_service;
  std::thread m_thread;
  int m_port = 0;
};

}  // namespace service_test
