/*
 * Asks the service for its status and hands the mapped reply to the caller, logging the raw text
 * on the way.
 */
#include "src/nft/api/Other.h"

#include "engine/core/Log.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"

namespace NFT::API {

void Other::ServerStatusData::Map(engine::JsonMapper<ServerStatusData>& m) {
  m("status", &ServerStatusData::status)("version", &ServerStatusData::version)("forceUpdateMinVersion",
                                                                                &ServerStatusData::forceUpdateMinVersion);
}

std::string Other::Server_Status_Url() { return NFTConfig::RootUrl() + "server:status"; }

void Other::Server_Status(ResultCallback<ServerStatusResult> callback, engine::Component* host) {
  engine::Log::Info("开始检查服务器状态");
  // Calls Send directly instead of the Get template, because the raw text is needed for the log
  // before it is mapped. No token is asked for, so this works before login.
  NFTServer::Send(engine::HttpMethod::Get, Server_Status_Url(), {}, false, host,
                  [callback = std::move(callback)](std::optional<std::string> text) {
                    engine::Log::Info("服务器状态：" + text.value_or(""));
                    if (callback) callback(MapReply<ServerStatusResult>(text));
                  });
}

}  // namespace NFT::API
