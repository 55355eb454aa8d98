/*
 * Declares two queries that answer through a callback instead of a return value. The first yields
 * a structure filled from JSON through the Map functions, the second a plain string looked up by
 * key.
 */
#pragma once
#include <string>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"

namespace engine {
class Component;
}

namespace NFT::API {

// Picture base addresses and the service's VPN setting.
class Config : public Singleton<Config> {
 public:
  struct Images {
    std::string hippo;  // base address of hippo and avatar pictures
    std::string props;
    // A field is tied to its JSON name here, so a new field needs its own entry in Map.
    static void Map(engine::JsonMapper<Images>& m);
  };
  struct ConfigSysResourcesData {
    Images images;
    static void Map(engine::JsonMapper<ConfigSysResourcesData>& m);
  };
  using ConfigSysResourcesResult = ServiceResult<ConfigSysResourcesData>;
  using ConfigGameVpnConfigResult = ServiceResult<std::string>;

  static std::string Config_SysResources_Urls();
  static std::string Config_GameVpnConfig_Urls();
  void Config_SysResources(ResultCallback<ConfigSysResourcesResult> callback, engine::Component* host = nullptr);
  void Config_GameVpnConfig(const std::string& key, ResultCallback<ConfigGameVpnConfigResult> callback,
                            engine::Component* host = nullptr);

 private:
  // The constructor is private, so outside code has to go through Singleton.
  friend class Singleton<Config>;
  Config() = default;
};

}  // namespace NFT::API
