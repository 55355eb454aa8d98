/*
 * Sends each request to its handler, wrapped in Observed under a label. A GET of an operation is
 * normally taken in the pre-routing handler and the rest go through the regex table, but both ways
 * end in HandleApi, which checks the rate, finds the route, authorises, runs the operation and
 * turns exceptions into replies. The API, picture, guide and metadata handlers share one limiter,
 * asked with the peer address; the play and community pages do not ask it. The installed handlers
 * capture this, so the Front must outlive the server's use of them.
 */
#include "service/http/Front.h"

#include <httplib.h>

#include <string_view>

#include "service/http/Envelope.h"
#include "service/http/GuidePages.h"
#include "service/http/Observe.h"
#include "service/http/PictureFiles.h"
#include "service/http/WebFiles.h"
#include "service/ops/Operations.h"
#include "service/ops/Rows.h"

namespace nftservice {
namespace {

// The word of a bodiless GET or HEAD that "/api/v1/(.+)" would match (its "." takes no line
// break), or "" when the request must go through the regex table.
std::string ApiWord(const httplib::Request& req) {
  constexpr std::string_view kPrefix = "/api/v1/";
  if (req.method != "GET" && req.method != "HEAD") return {};
  // An empty word is left to the table too: "/api/v1/" is exactly the 8 characters of the prefix,
  // while "/api/v1/login" yields "login".
  if (req.path.size() <= kPrefix.size() || req.path.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  // Either header counts as announcing a body, even "Content-Length: 0".
  if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) return {};
  std::string word = req.path.substr(kPrefix.size());
  if (word.find_first_of("\r\n") != std::string::npos) return {};
  return word;
}

void NotFound(httplib::Response& res) {
  res.status = 404;
  res.set_content("not found", "text/plain");
}

}  // namespace

Front::Front(Context& ctx) : m_ctx(ctx), m_limiter(ctx.opt.rateLimit), m_pictures(ctx.opt.dataDir / "pictures"),
      m_webRoot(ctx.opt.webRoot.value_or(DefaultWebRoot())) {
  // emplace keeps the first route when two share a word.
  for (const Route& r : Routes()) m_routes.emplace(r.word, r);
  // Makes missing parents as well and accepts an existing directory; a failure throws out of the
  // constructor.
  std::filesystem::create_directories(m_pictures);
  DrawFixedPictures(m_pictures);
}

void Front::HandleApi(const httplib::Request& req, httplib::Response& res, const std::string& word, bool post) {
  // Asked before the lookup, so unknown words and wrong methods use up the caller's allowance too.
  if (!m_limiter.Allow(req.remote_addr)) return SendJson(res, 429, Envelope(false, "429", "Too many requests"));
  // HEAD would run a GET operation (a purchase) and drop its reply.
  if (req.method == "HEAD") return SendJson(res, 405, Envelope(false, "405", "Wrong method for this operation"));
  auto it = m_routes.find(word);
  if (it == m_routes.end()) return SendJson(res, 404, Envelope(false, "404", "Unknown operation"));
  // The word is looked up first, so an unknown one gets 404 whatever the method, and 405 means
  // that the word exists.
  if (it->second.post != post) return SendJson(res, 405, Envelope(false, "405", "Wrong method for this operation"));
  // The time is read once, so authorisation and the operation work from the same moment.
  Call call{m_ctx, req.params, m_ctx.Now(), 0, {}, req.remote_addr};
  try {
    // Done inside the try, so that an exception from authorisation also becomes a reply. A missing
    // header arrives as an empty string.
    if (it->second.auth && !ops::Authorise(call, req.get_header_value("authorization")))
      return SendJson(res, 401, Envelope(false, "401", "Not logged in"));
    json data = it->second.run(call);
    // A result that cannot be serialised throws here, and the 500 below then replaces the status
    // already set.
    SendJson(res, 200, Envelope(true, "0", "ok", std::move(data)));
  } catch (const Refusal& r) {
    // A refusal is still HTTP 200; clients must read "success" and "code" to tell it from a
    // result.
    SendJson(res, 200, Envelope(false, r.code, r.msg));
  } catch (const BadRequest& b) {
    SendJson(res, 400, Envelope(false, "400", b.msg));
  } catch (const DbConstraint&) {
    SendJson(res, 200, Envelope(false, "SD090", "The request conflicts with the current state"));
  } catch (const std::exception& e) {
    // The exception's text goes to the log only; the client gets a fixed message.
    m_ctx.Log("error in " + word + ": " + e.what());
    SendJson(res, 500, Envelope(false, "500", "Internal error"));
  }
}

void Front::HandlePicture(const httplib::Request& req, httplib::Response& res) {
  if (!m_limiter.Allow(req.remote_addr)) return SendJson(res, 429, Envelope(false, "429", "Too many requests"));
  if (!ServePicture(m_pictures, *m_ctx.db, req.matches[1], res)) NotFound(res);
}

void Front::HandleGuide(const httplib::Request& req, httplib::Response& res) {
  if (!m_limiter.Allow(req.remote_addr)) return SendJson(res, 429, Envelope(false, "429", "Too many requests"));
  std::string rel = req.matches[1];
  if (rel.empty()) return res.set_redirect("/guide/");  // the pages' relative links need the slash
  // Drops the leading slash: "/guide/" leaves an empty name, which means the index page, and
  // "/guide/rules" leaves "rules".
  if (!ServeGuidePage(rel.substr(1), res)) NotFound(res);
}

// A minted hippo's token metadata, which the collection's token URI points at.
void Front::HandleHippoMetadata(const httplib::Request& req, httplib::Response& res) {
  if (!m_limiter.Allow(req.remote_addr)) return SendJson(res, 429, Envelope(false, "429", "Too many requests"));
  auto found = ops::FirstOf<ops::HippoRow>(m_ctx.db->Read(
      "SELECT name, image, quality, type, eff_lo, eff_hi, health_days, stamina_max FROM hippos WHERE nft_id = $1"
      " AND nft_id > 0",
      {std::stoll(std::string(req.matches[1]))}));
  if (!found) return NotFound(res);
  const ops::HippoRow& h = *found;
  // Values keep the JSON type of their row field, except efficiency, whose two bounds are joined
  // into one text: 10 and 20 become "10-20".
  auto trait = [](const char* name, const json& value) { return json{{"trait_type", name}, {"value", value}}; };
  json meta = {{"name", h.name + " #" + std::string(req.matches[1])},
               {"image", m_ctx.Origin() + "/pictures/" + h.image},
               {"attributes", json::array({trait("quality", h.quality), trait("type", h.type),
                                           trait("efficiency", std::to_string(h.effLo) + "-" + std::to_string(h.effHi)),
                                           trait("health", h.healthDays), trait("stamina", h.staminaMax)})}};
  res.set_content(meta.dump(), "application/json");
}

void Front::HandlePlay(const httplib::Request& req, httplib::Response& res) {
  std::string rel = req.matches[1];
  if (rel.empty()) return res.set_redirect("/play/");
  // The page reads the client settings of the service that serves it (its own origin).
  const bool settings = rel == "/client/NFT_Config.json";
  // Only this exact path is looked up under the data directory, as client/NFT_Config.json;
  // everything else comes from the web root.
  if (!ServeWebFile(settings ? m_ctx.opt.dataDir : m_webRoot, rel.substr(1), req, res))
    NotFound(res);
}

void Front::Install(httplib::Server& server) {
  using Req = const httplib::Request&;
  using Res = httplib::Response&;
  // The operations' GETs skip the library's regex table; any request this leaves (a body, a
  // line break in the word) is matched by the table below exactly as before.
  server.set_pre_routing_handler([this](Req q, Res r) {
    const std::string word = ApiWord(q);
    // Unhandled makes the library go on to its regex table.
    if (word.empty()) return httplib::Server::HandlerResponse::Unhandled;
    Observed(m_ctx, word, r, [&] { HandleApi(q, r, word, false); });
    return httplib::Server::HandlerResponse::Handled;
  });
  // The library also tries GET handlers for HEAD, so HandleApi has to refuse HEAD on this way as
  // well.
  server.Get(R"(/api/v1/(.+))", [this](Req q, Res r) {
    const std::string word = q.matches[1];
    Observed(m_ctx, word, r, [&] { HandleApi(q, r, word, false); });
  });
  server.Post(R"(/api/v1/(.+))", [this](Req q, Res r) {
    const std::string word = q.matches[1];
    Observed(m_ctx, word, r, [&] { HandleApi(q, r, word, true); });
  });
  server.Get(R"(/pictures/(.*))", [this](Req q, Res r) { Observed(m_ctx, "pictures", r, [&] { HandlePicture(q, r); }); });
  server.Get(R"(/guide(/.*)?)", [this](Req q, Res r) { Observed(m_ctx, "guide", r, [&] { HandleGuide(q, r); }); });
  // The pattern admits four words only, so the text put into the HTML below is always one of them.
  server.Get(R"(/community/(linktree|telegram|twitter|discord))", [this](Req q, Res r) {
    Observed(m_ctx, "community", r, [&] {
      r.set_content("<!doctype html><title>chaserun</title><p>The " + std::string(q.matches[1]) +
                        " community page of a local NFT service: nothing to join here.</p>",
                    "text/html");
    });
  });
  server.Get(R"(/play(/.*)?)", [this](Req q, Res r) { Observed(m_ctx, "play", r, [&] { HandlePlay(q, r); }); });
  // One to 15 digits without a leading zero: the largest id, 999999999999999, fits the long long
  // that std::stoll returns, and "007" does not match.
  server.Get(R"(/nft/hippo/([1-9][0-9]{0,14})\.json)",
             [this](Req q, Res r) { Observed(m_ctx, "nft", r, [&] { HandleHippoMetadata(q, r); }); });
  InstallObservability(m_ctx, server);
}

}  // namespace nftservice
