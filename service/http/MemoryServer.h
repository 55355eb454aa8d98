#pragma once
// The in-memory way in: one raw request through httplib's own request reader and the routes
// installed on this server, with no socket and no TLS; the raw reply.
#include <httplib.h>

#include <string>

namespace nftservice {

class MemoryServer : public httplib::Server {
 public:
  std::string Answer(const std::string& request);
};

}  // namespace nftservice
