/*
 * Creates operators, signs them in and keeps their sessions. Passwords are stored as Argon2id
 * hashes and session tokens as SHA-256 hashes, so the clear values exist only with the caller.
 * Signing in reads the lock state and hash in one transaction, checks the password outside it,
 * then records the failure or the new session in another. FindSession later accepts the token
 * until it expires.
 */
#include "service/Operators.h"

#include <sodium.h>

#include <stdexcept>

#include "service/Crypto.h"
#include "service/Validation.h"

namespace nftservice::admin {

namespace {

// Can be called before every use: sodium_init returns 1 when it has already run, and only a
// negative result is a failure.
void InitSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium does not start");
}

std::string RandomPassword() {
  // 20 characters of an alphabet without look-alikes: about 100 bits.
  static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY345679";
  std::string out;
  // sizeof counts the terminating zero and RandomBetween includes both ends, so the last index is
  // the size less 2.
  for (int i = 0; i < 20; ++i) out += alphabet[RandomBetween(0, sizeof alphabet - 2)];
  return out;
}

// Both must hold: enough failures and a window still running. The lock ends by itself when the
// window has passed, though the row is still there.
bool Locked(DbTx& tx, const std::string& key, long long now) {
  DbResult r = tx.Exec("SELECT window_start, failures FROM signin_attempts WHERE key = $1", {key});
  return !r.empty() && r[0].Int("window_start") + kSignInWindowMs > now && r[0].Int("failures") >= kSignInFailures;
}

// The window runs from its first failure and later ones do not extend it. A failure after its end
// starts a new window with a count of 1.
void Fail(DbTx& tx, const std::string& key, long long now) {
  DbResult r = tx.Exec("SELECT window_start FROM signin_attempts WHERE key = $1", {key});
  if (r.empty())
    tx.Exec("INSERT INTO signin_attempts (key, window_start, failures) VALUES ($1, $2, 1)", {key, now});
  else if (r[0].Int("window_start") + kSignInWindowMs <= now)
    tx.Exec("UPDATE signin_attempts SET window_start = $1, failures = 1 WHERE key = $2", {now, key});
  else
    tx.Exec("UPDATE signin_attempts SET failures = failures + 1 WHERE key = $1", {key});
}

}  // namespace

std::string HashPassword(const std::string& password) {
  InitSodium();
  // The text written here carries its own salt and cost settings, so VerifyPassword needs nothing
  // else, and hashes made with other settings still verify.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("out of memory hashing a password");
  return out;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
  InitSodium();
  // HashPassword's results fit the buffer with their terminating zero, so a longer text cannot be
  // one of them.
  if (hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool ValidOperatorName(const std::string& name) {
  return MadeOf(name, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 64, "0123456789_.-");
}

// For a name that exists this is a password reset. The returned password is the only clear copy,
// and the operator is marked to change it.
std::string AddOperator(Store& store, const std::string& name, long long now) {
  if (!ValidOperatorName(name)) throw std::invalid_argument("an operator's name is 1 to 64 letters, digits, '_', '.' or '-'");
  const std::string password = RandomPassword();
  const std::string hash = HashPassword(password);
  store.Transact([&](DbTx& tx) {
    if (tx.Exec("UPDATE operators SET pw_hash = $1, must_change = 1 WHERE name = $2", {hash, name}).affected == 0)
      tx.Exec("INSERT INTO operators (name, pw_hash, created, must_change) VALUES ($1, $2, $3, 1)", {name, hash, now});
    DbResult id = tx.Exec("SELECT id FROM operators WHERE name = $1", {name});
    // A new password ends the sessions of the old one.
    tx.Exec("DELETE FROM operator_sessions WHERE operator_id = $1", {id[0].Int("id")});
  });
  return password;
}

SignIn SignInOperator(Store& store, const std::string& name, const std::string& password, const std::string& peer,
                      long long now, std::string& token) {
  // The prefixes keep a name and a peer with the same text from sharing one counter.
  const std::string byName = "name:" + name, byPeer = "peer:" + peer;
  std::string hash;
  long long id = 0;
  bool locked = false;
  store.Transact([&](DbTx& tx) {
    locked = Locked(tx, byName, now) || Locked(tx, byPeer, now);
    DbResult r = tx.Exec("SELECT id, pw_hash FROM operators WHERE name = $1", {name});
    if (!r.empty()) {
      id = r[0].Int("id");
      hash = r[0].Str("pw_hash");
    }
  });
  // Comes before the password check, so even the right password is refused during a lock, and the
  // attempt is not counted.
  if (locked) return SignIn::Locked;
  // The hash is checked outside the transaction: it takes a while on purpose.
  const bool ok = !hash.empty() && VerifyPassword(hash, password);
  if (!ok) {
    if (hash.empty()) VerifyPassword(HashPassword("x"), password);  // the same time for an unknown name
    store.Transact([&](DbTx& tx) {
      Fail(tx, byName, now);
      Fail(tx, byPeer, now);
    });
    return SignIn::Wrong;
  }
  // 32 bytes make 64 hexadecimal digits, the length FindSession insists on.
  token = Hex(RandomBytes(32));
  store.Transact([&](DbTx& tx) {
    // Success clears the count for the name only; the peer's count stays until its window ends.
    tx.Exec("DELETE FROM signin_attempts WHERE key = $1", {byName});
    tx.Exec("DELETE FROM operator_sessions WHERE expires <= $1", {now});
    tx.Exec("INSERT INTO operator_sessions (hash, operator_id, created, expires) VALUES ($1, $2, $3, $4)",
            {Hex(Sha256(token)), id, now, now + kSessionMs});
  });
  return SignIn::Ok;
}

std::optional<Session> FindSession(Store& store, const std::string& token, long long now) {
  // Text that cannot be a token is turned away without a database query.
  if (token.size() != 64 || !FromHex(token)) return std::nullopt;
  DbResult r = store.Read(
      "SELECT o.id AS id, o.name AS name, o.must_change AS must_change FROM operator_sessions s JOIN operators o"
      " ON o.id = s.operator_id WHERE s.hash = $1 AND s.expires > $2",
      {Hex(Sha256(token)), now});
  if (r.empty()) return std::nullopt;
  return Session{r[0].Int("id"), r[0].Str("name"), CsrfFor(token), r[0].Int("must_change") != 0};
}

// Throws when the new password is unusable, and returns false when the current one is wrong or the
// operator is unknown.
bool ChangePassword(Store& store, long long operatorId, const std::string& current, const std::string& next) {
  if (next.size() < kLeastPassword)
    throw std::invalid_argument("A password has at least " + std::to_string(kLeastPassword) + " characters");
  if (next == current) throw std::invalid_argument("The new password is the one it replaces");
  DbResult r = store.Read("SELECT pw_hash FROM operators WHERE id = $1", {operatorId});
  if (r.empty() || !VerifyPassword(r[0].Str("pw_hash"), current)) return false;
  const std::string hash = HashPassword(next);
  store.Exec("UPDATE operators SET pw_hash = $1, must_change = 0 WHERE id = $2", {hash, operatorId});
  return true;
}

void EndSession(Store& store, const std::string& token) {
  store.Exec("DELETE FROM operator_sessions WHERE hash = $1", {Hex(Sha256(token))});
}

// Derived from the session token, so it needs no storage: the same token gives the same value each
// time, and the token cannot be worked out from it.
std::string CsrfFor(const std::string& token) { return Hex(HmacSha256(token, "console csrf")); }

// Takes the caller's transaction so that the entry can be committed together with the action it
// records.
void Audit(DbTx& tx, const std::string& who, const std::string& action, const std::string& target,
           const std::string& detail, const std::string& reason, long long now) {
  tx.Exec("INSERT INTO audit_log (time, who, action, target, detail, reason) VALUES ($1, $2, $3, $4, $5, $6)",
          {now, who, action, target, detail, reason});
}

}  // namespace nftservice::admin
