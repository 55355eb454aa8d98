#pragma once
// The HTTP front: the path words (rate limit, token, dispatch, envelope), the pictures, the
// guide and community pages and the web files, installed on any httplib server (the HTTPS one, or the
// in-memory one).
#include <filesystem>
#include <string>
#include <unordered_map>

#include "service/http/RateLimiter.h"
#include "service/ops/Routes.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace nftservice {

// Form bodies are read only up to this (the HTTP library parses forms of at most 8 KiB).
constexpr size_t kMaxBody = 8 * 1024;

class Front {
 public:
  explicit Front(Context& ctx);
  void Install(httplib::Server& server);

 private:
  void HandleApi(const httplib::Request& req, httplib::Response& res, const std::string& word, bool post);
  void HandlePicture(const httplib::Request& req, httplib::Response& res);
  void HandleGuide(const httplib::Request& req, httplib::Response& res);
  void HandlePlay(const httplib::Request& req, httplib::Response& res);
  void HandleHippoMetadata(const httplib::Request& req, httplib::Response& res);

  Context& m_ctx;
  RateLimiter m_limiter;
  std::unordered_map<std::string, Route> m_routes;
  std::filesystem::path m_pictures, m_webRoot;
};

}  // namespace nftservice
