#pragma once
// The log-in a token stands for, shared by the phrase and e-mail log-ins.
#include "service/ops/Context.h"

namespace nftservice::ops {

struct Login {
  long long user;
  std::string token, address, name, email;
  long long loginTime;
};

// A new token for `user`, in the caller's transaction; the user's expired tokens go.
Login IssueToken(Context& ctx, DbTx& tx, long long user, long long now);
json LoginJson(const Context& ctx, const Login& l, bool withEmail);

}  // namespace nftservice::ops
