/*
 * Builds the reply object and writes a JSON body with its status; dump() throws if a string in it
 * is not valid UTF-8.
 */
#include "service/http/Envelope.h"

#include <httplib.h>

namespace nftservice {

nlohmann::json Envelope(bool ok, const std::string& code, const std::string& msg, nlohmann::json data) {
  return {{"code", code}, {"data", std::move(data)}, {"msg", msg}, {"success", ok}};
}

void SendJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

}  // namespace nftservice
