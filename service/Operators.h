#pragma once
// Operators of the console: their passwords (Argon2id), their sessions, the sign-in limit and
// the audit log every operator action writes.
#include <optional>
#include <string>
#include <vector>

#include "service/Store.h"

namespace nftservice::admin {

// Memory-hard hash of a password, in libsodium's self-describing text form.
std::string HashPassword(const std::string& password);
bool VerifyPassword(const std::string& hash, const std::string& password);

// Adds the operator, or gives an existing one a new password; returns the password, which is
// shown once, kept only as its hash and good for one sign-in, in which the operator chooses
// their own.
std::string AddOperator(Store& store, const std::string& name, long long now);
bool ValidOperatorName(const std::string& name);

constexpr long long kSessionMs = 30 * 60 * 1000;  // a session's life from its sign-in
constexpr int kSignInFailures = 5;                // within kSignInWindowMs, then locked as long
constexpr long long kSignInWindowMs = 15 * 60 * 1000;

struct Session {
  long long operatorId = 0;
  std::string name;
  std::string csrf;         // derived from the session's secret; sent back on every change
  bool mustChange = false;  // signed in with the printed password: only a new password is taken
};

enum class SignIn { Ok, Wrong, Locked };
// Checks the password under the attempt limits of the name and of the peer; on success the new
// session's secret (for the cookie) goes to `token`.
SignIn SignInOperator(Store& store, const std::string& name, const std::string& password, const std::string& peer,
                      long long now, std::string& token);
std::optional<Session> FindSession(Store& store, const std::string& token, long long now);
void EndSession(Store& store, const std::string& token);
constexpr size_t kLeastPassword = 12;
// The operator's own new password in place of the current one (checked again); false when the
// current one is wrong. A new password that is short or the same throws std::invalid_argument.
bool ChangePassword(Store& store, long long operatorId, const std::string& current, const std::string& next);
std::string CsrfFor(const std::string& token);

// One row of the audit log: who did what to which target, and why.
void Audit(DbTx& tx, const std::string& who, const std::string& action, const std::string& target,
           const std::string& detail, const std::string& reason, long long now);

}  // namespace nftservice::admin
