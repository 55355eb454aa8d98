/*
 * Builds the addresses of two service calls and sends each as a GET with Auth::Token, handing the
 * callback on to Get. The address is put together anew for each request, so it follows the current
 * test flag.
 */
#include "src/nft/api/Config.h"

#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"

namespace NFT::API {

void Config::Images::Map(engine::JsonMapper<Images>& m) { m("hippo", &Images::hippo)("props", &Images::props); }
void Config::ConfigSysResourcesData::Map(engine::JsonMapper<ConfigSysResourcesData>& m) {
  m("images", &ConfigSysResourcesData::images);
}

// Root and name are joined as they stand, so any separator must already end the configured
// address.
std::string Config::Config_SysResources_Urls() { return NFTConfig::RootUrl() + "sys:resourcesUrls"; }
std::string Config::Config_GameVpnConfig_Urls() { return NFTConfig::RootUrl() + "game:vpnConfig"; }

void Config::Config_SysResources(ResultCallback<ConfigSysResourcesResult> callback, engine::Component* host) {
  Get<ConfigSysResourcesResult>(Config_SysResources_Urls(), {}, Auth::Token, host, std::move(callback));
}

void Config::Config_GameVpnConfig(const std::string& key, ResultCallback<ConfigGameVpnConfigResult> callback,
                                  engine::Component* host) {
  Get<ConfigGameVpnConfigResult>(Config_GameVpnConfig_Urls(), {{"key", key}}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
