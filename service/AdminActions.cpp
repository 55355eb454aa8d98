/*
 * Carries out operator changes to the service's database: money and hippo grants, token
 * revocation, service settings and the handling of failed settlements. Arguments that can be
 * judged without the database are checked first; then a lambda goes to Audited, which checks the
 * reason and runs the lambda in one Store transaction. The lambda looks up the player through
 * Target where one is involved, makes the change and writes the Audit row last, so neither is
 * committed without the other. Refusals leave as ActionRefused, whether thrown here or converted
 * from a Refusal.
 */
#include "service/AdminActions.h"

#include "service/Economy.h"
#include "service/Validation.h"
#include "service/Operators.h"

namespace nftservice::admin {

namespace {

void CheckReason(const Actor& by) {
  if (by.reason.empty() || by.reason.size() > 500 || !PlainText(by.reason))
    throw ActionRefused{"A reason is needed: 1 to 500 characters of plain text"};
}

// Returns the address by which the audit row names the player, and doubles as the check that the
// player exists: its throw abandons the whole transaction.
std::string Target(DbTx& tx, long long user) {
  DbResult r = tx.Exec("SELECT address FROM users WHERE id = $1", {user});
  if (r.empty()) throw ActionRefused{"No such player"};
  return r[0].Str("address");
}

// Inserts the key on its first write and overwrites the value on later ones. It works in the
// caller's transaction so that the setting and its audit row commit together.
void SetMetaIn(DbTx& tx, const std::string& key, const std::string& value) {
  tx.Exec("INSERT INTO meta (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
          {key, value});
}

// Runs `work` and its audit row in one transaction; a rule's refusal changes nothing.
template <class Work>
void Audited(Store& store, const Actor& by, Work work) {
  // Checked before the transaction opens, so a bad reason costs no database work.
  CheckReason(by);
  try {
    store.Transact([&](DbTx& tx) { work(tx); });
  } catch (const Refusal& r) {
    // Leaves callers one refusal type to handle. An ActionRefused thrown by the work is not a
    // Refusal and passes this handler unchanged.
    throw ActionRefused{r.msg};
  }
}

}  // namespace

std::string AddressOf(Store& store, long long user) {
  DbResult r = store.Read("SELECT address FROM users WHERE id = $1", {user});
  return r.empty() ? std::string() : r[0].Str("address");
}

void GrantMoney(Store& store, const Actor& by, long long user, const std::string& account, const std::string& asset,
                const std::string& amount) {
  const int decimals = AssetDecimals(asset);
  // An asset may have known decimals and still not be grantable, so the two names are tested as
  // well.
  if (decimals < 0 || (asset != "VXT" && asset != "USDC")) throw ActionRefused{"The asset is VXT or USDC"};
  if (account != "spend" && account != "wallet") throw ActionRefused{"The account is spend or wallet"};
  auto units = ParseAmount(amount, decimals);
  if (!units || *units < 1) throw ActionRefused{"The amount is a positive decimal with at most " +
                                                std::to_string(decimals) + " places"};
  Audited(store, by, [&](DbTx& tx) {
    const std::string address = Target(tx, user);
    // The parsed units drive both the transfer and the audit text, so the log shows the amount
    // moved rather than the text typed.
    MoveMoney(tx, user, account, asset, *units, "grant", "admin", by.now);
    Audit(tx, by.who, "grant", address, FormatAmount(*units, decimals) + " " + asset + " to " + account, by.reason,
          by.now);
  });
}

long long GrantHippoTo(Store& store, const Actor& by, long long user, long long quality) {
  if (quality < 1 || quality > 6) throw ActionRefused{"The quality is 1 to 6"};
  // Set by the lambda through its reference capture. The return is reached only after the
  // transaction succeeds, because a refusal leaves as an exception.
  long long id = 0;
  Audited(store, by, [&](DbTx& tx) {
    const std::string address = Target(tx, user);
    id = AddHippo(tx, user, AdventureHippo(quality), by.now);
    Audit(tx, by.who, "grant-hippo", address, "hippo " + std::to_string(id) + " of quality " + std::to_string(quality),
          by.reason, by.now);
  });
  return id;
}

long long RevokeTokens(Store& store, const Actor& by, long long user) {
  long long ended = 0;
  Audited(store, by, [&](DbTx& tx) {
    const std::string address = Target(tx, user);
    // A player without tokens is no error: the audit row then says "0 tokens ended" and the result
    // is 0.
    ended = tx.Exec("DELETE FROM tokens WHERE user_id = $1", {user}).affected;
    Audit(tx, by.who, "revoke", address, std::to_string(ended) + " tokens ended", by.reason, by.now);
  });
  return ended;
}

void SetServiceStatus(Store& store, const Actor& by, const std::string& status) {
  if (status != "running" && status != "stop") throw ActionRefused{"The status is running or stop"};
  Audited(store, by, [&](DbTx& tx) {
    // Read before the write so the audit text can show both values. A missing row counts as
    // running, so a first stop is logged as "running -> stop".
    DbResult old = tx.Exec("SELECT value FROM meta WHERE key = 'status'");
    SetMetaIn(tx, "status", status);
    Audit(tx, by.who, "status", "service", (old.empty() ? "running" : old[0].Str("value")) + " -> " + status, by.reason,
          by.now);
  });
}

void SetMinimumVersion(Store& store, const Actor& by, const std::string& version) {
  if (!Digits(version, 18)) throw ActionRefused{"The minimum version is a whole number"};
  Audited(store, by, [&](DbTx& tx) {
    SetMetaIn(tx, "min_version", version);
    Audit(tx, by.who, "min-version", "service", version, by.reason, by.now);
  });
}

void RetrySettlement(Store& store, const Actor& by, long long settlement) {
  Audited(store, by, [&](DbTx& tx) {
    // Demanding 'failed' stops a repeated retry: the first one leaves the row 'queued', so a later
    // call finds nothing and cannot debit the withdrawal again.
    DbResult r = tx.Exec("SELECT kind, ref_id, user_id FROM settlements WHERE id = $1 AND status = 'failed'",
                         {settlement});
    if (r.empty()) throw ActionRefused{"No failed settlement " + std::to_string(settlement)};
    const std::string kind = r[0].Str("kind");
    const long long ref = r[0].Int("ref_id"), user = r[0].Int("user_id");
    if (kind == "withdraw") {
      DbResult w = tx.Exec("SELECT amount FROM withdrawals WHERE id = $1", {ref});
      if (w.empty()) throw ActionRefused{"The withdrawal of this settlement is gone"};
      // The minus sign makes this a debit: a withdrawal of 250 units moves -250 on the spend
      // account. A refusal here abandons the retry, so the settlement stays failed.
      MoveMoney(tx, user, "spend", "USDC", -w[0].Int("amount"), "withdraw retry", "withdrawal " + std::to_string(ref),
                by.now);
      tx.Exec("UPDATE withdrawals SET status = 1, unread = 1 WHERE id = $1", {ref});  // pending again
    }
    // Clears what the earlier attempt left, such as its nonce, raw transaction and hashes,
    // together with the status, so the queued row starts afresh.
    tx.Exec("UPDATE settlements SET status = 'queued', nonce = NULL, gas_price = NULL, raw_tx = NULL, tx_hash = NULL,"
            " old_hashes = '', sent_time = 0, settled = 0, error = '' WHERE id = $1",
            {settlement});
    Audit(tx, by.who, "retry", Target(tx, user), kind + " settlement " + std::to_string(settlement), by.reason, by.now);
  });
}

void CloseRefundedSettlement(Store& store, const Actor& by, long long settlement) {
  Audited(store, by, [&](DbTx& tx) {
    DbResult r = tx.Exec("SELECT kind, user_id FROM settlements WHERE id = $1 AND status = 'failed'", {settlement});
    if (r.empty()) throw ActionRefused{"No failed settlement " + std::to_string(settlement)};
    if (r[0].Str("kind") != "withdraw") throw ActionRefused{"Only a withdrawal is refunded; retry a mint"};
    // Moves no money. Leaving 'failed' also closes the row to RetrySettlement, which would debit
    // the amount again.
    tx.Exec("UPDATE settlements SET status = 'refunded' WHERE id = $1", {settlement});
    Audit(tx, by.who, "refund", Target(tx, r[0].Int("user_id")), "withdraw settlement " + std::to_string(settlement),
          by.reason, by.now);
  });
}

}  // namespace nftservice::admin
