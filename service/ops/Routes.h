#pragma once
// The one list of path words: each with its method, its token rule and its operation.
#include <span>

#include "service/ops/Context.h"

namespace nftservice {

struct Route {
  const char* word;
  bool post;  // else GET
  bool auth;  // needs a valid token
  Operation run;
};

std::span<const Route> Routes();

}  // namespace nftservice
