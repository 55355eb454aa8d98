/*
 * Declares the status query and its record. NFTServer::Check reads status first and then compares
 * forceUpdateMinVersion with the configured version, so these two fields decide whether start-up
 * goes on.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"

namespace engine {
class Component;
}

namespace NFT::API {

// The service's status, asked at every start-up.
class Other : public Singleton<Other> {
 public:
  struct ServerStatusData {
    std::string status;  // "stop": the service is stopped
    int64_t version = 0;
    // Lowest version that may go on; the default 0 holds back no version of zero or above.
    int64_t forceUpdateMinVersion = 0;
    static void Map(engine::JsonMapper<ServerStatusData>& m);
  };
  using ServerStatusResult = ServiceResult<ServerStatusData>;

  static std::string Server_Status_Url();
  void Server_Status(ResultCallback<ServerStatusResult> callback, engine::Component* host = nullptr);

 private:
  friend class Singleton<Other>;
  Other() = default;
};

}  // namespace NFT::API
