#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/System.h"
#include "engine/net/HttpClient.h"

namespace engine {

class HttpTransfers;

// The world's transfers (HttpTransfers), polled in EarlyUpdate: on the desktop one curl multi
// handle, in the browser its fetch. Dropping the world drops every transfer without a callback.
class HttpSystem : public System {
 public:
  HttpSystem();
  ~HttpSystem() override;

  struct Reply {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string error;
  };
  using Done = std::function<void(Reply&)>;

  HttpHandle Start(Component& host, HttpRequest request, Done done);
  void Cancel(HttpHandle handle);
  size_t inFlight() const;
  void WaitForActivity(int timeoutMs);

  void EarlyUpdate() override;
  SystemOrder order() const override { return SystemOrder::Http; }

 private:
  std::unique_ptr<HttpTransfers> m_transfers;
};

}  // namespace engine
