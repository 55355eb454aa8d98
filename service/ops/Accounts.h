#pragma once
// The log-in a token stands for, shared by the phrase and e-mail log-ins.
#include "service/ops/Context.h"

namespace nftservice::ops {

struct Login {
  long long user;
  std::string token, address, name, email;
  long long loginTime;
};

// The player `user` as a log-in names it (address, name, e-mail), read before its transaction.
Login LoginOf(Context& ctx, long long user);
// A new token for the player of `l`, in the caller's transaction, written into `l` with the
// log-in time: the player's expired tokens go, and all but the newest few live ones. `fresh`:
// the player was made in this transaction and has no tokens yet.
void IssueToken(Context& ctx, DbTx& tx, Login& l, long long now, bool fresh = false);
json LoginJson(const Context& ctx, const Login& l, bool withEmail);

}  // namespace nftservice::ops
