#pragma once
// Every path word's reply: {"code":…,"data":…,"msg":…,"success":…} as JSON.
#include <nlohmann/json.hpp>
#include <string>

namespace httplib {
struct Response;
}  // namespace httplib

namespace nftservice {

nlohmann::json Envelope(bool ok, const std::string& code, const std::string& msg, nlohmann::json data = nullptr);
void SendJson(httplib::Response& res, int status, const nlohmann::json& body);

}  // namespace nftservice
