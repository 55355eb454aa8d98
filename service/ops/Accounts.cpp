#include "service/ops/Accounts.h"

#include <algorithm>

#include "service/Crypto.h"
#include "service/Validation.h"
#include "service/Wallet.h"
#include "service/ops/Operations.h"
#include "service/ops/Rows.h"

namespace nftservice::ops {
namespace {

// Bytes: the phrase's HMAC under the service key, which finds its player without the phrase.
std::string PhraseIndex(const Context& ctx, const std::string& phrase) {
  return HmacSha256(ctx.sealKey, "phrase:" + phrase);
}

// What a new account needs that costs time (the seed's 2048 rounds, sealing), worked out
// before its transaction so that the store's write lock is held only for the rows.
struct NewAccount {
  std::string phrase, address, index, sealedPhrase, sealedKey, name;
};

// `turn`: the caller already has its turn of the new wallets' queue.
NewAccount PrepareAccount(Context& ctx, std::string phrase, bool turn = false) {
  std::optional<CoreQueue::Turn> mine;
  if (!turn) mine.emplace(ctx.newWallets);
  if (phrase.empty()) phrase = MnemonicFromEntropy(RandomBytes(16));
  EthereumAccount acct = EthereumAccountFromSeed(SeedFromMnemonic(phrase));
  NewAccount a{phrase,
               acct.address,
               PhraseIndex(ctx, phrase),
               Seal(ctx.sealKey, phrase),
               Seal(ctx.sealKey, Hex(acct.privateKey)),
               "Rider " + acct.address.substr(acct.address.size() - 4)};
  return a;
}

// A bounded number of new accounts per peer address and hour (off with the rate limit).
void CountBirth(const Context& ctx, DbTx& tx, const std::string& peer, long long now) {
  const long long most = ctx.opt.rules.accountsPerHour;
  if (most <= 0 || ctx.opt.rateLimit <= 0) return;
  tx.Exec("INSERT INTO account_births (peer, hour_start, count) VALUES ($1, $2, 0) ON CONFLICT (peer) DO NOTHING",
          {peer, now});
  DbResult b = tx.Exec("UPDATE account_births SET count = count WHERE peer = $1 RETURNING hour_start, count", {peer});
  long long start = b[0].Int("hour_start"), count = b[0].Int("count");
  if (now - start >= kMsPerHour) start = now, count = 0;
  if (count >= most)
    throw Refusal{"SD004", "Enough new wallets were made from this address: the next one in " +
                               std::to_string((start + kMsPerHour - now + 59999) / 60000) + " minutes"};
  tx.Exec("UPDATE account_births SET hour_start = $1, count = $2 WHERE peer = $3", {start, count + 1, peer});
}

// The account's rows, its welcome hippo (in use) and its welcome balance.
long long CreateAccount(const Context& ctx, DbTx& tx, const NewAccount& a, const std::string& country,
                        const std::string& tz, long long gid, long long now, const std::string& peer) {
  CountBirth(ctx, tx, peer, now);
  DbResult r = tx.Exec(
      "INSERT INTO users (address, phrase_hash, phrase_sealed, key_sealed, name, avatar, country, timezone, gid,"
      " created) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
      {a.address, DbBytes{a.index}, DbBytes{a.sealedPhrase}, DbBytes{a.sealedKey}, a.name,
       std::string("avatar_1.png"), country, tz, gid, now});
  long long user = r[0].Int("id");
  long long hippo = AddHippo(tx, user, WelcomeHippo(), now);
  tx.Exec("UPDATE users SET using_hippo = $1 WHERE id = $2", {hippo, user});
  OpenBalances(tx, user, ctx.opt.rules.welcomeVxt, now);
  return user;
}

json RegisterReply(const Context& ctx, const Login& l, const std::string& phrase) {
  json j = LoginJson(ctx, l, false);
  j["words"] = phrase;
  return j;
}

long long GameIdField(const Call& c) {
  const Refusal unknown{"SD001", "Unknown game id"};
  long long gid = c.Id("gid", unknown, 20);
  if (c.Text("gid", 20)[0] == '0') throw unknown;  // "01011" is not the game id 1011
  const auto& ids = c.ctx.opt.gameIds;
  if (std::find(ids.begin(), ids.end(), gid) == ids.end()) throw unknown;
  return gid;
}

// The decrypted registration payload: {"countryCode": letters, "timezone": "+HH:MM"}.
bool RegistrationPayload(const json& p) {
  auto text = [&](const char* key) { return p.contains(key) && p[key].is_string(); };
  return p.is_object() && text("countryCode") && text("timezone") &&
         MadeOf(p["countryCode"].get<std::string>(), kLetterChars, 0, 8) &&
         TimeZoneOffset(p["timezone"].get<std::string>());
}

}  // namespace

Login LoginOf(Context& ctx, long long user) {
  UserRow u = UserRow::From(ctx.db->Read("SELECT address, name, email FROM users WHERE id = $1", {user}).rows.at(0));
  return {user, "", u.address, u.name, u.email, 0};
}

void IssueToken(Context& ctx, DbTx& tx, Login& l, long long now, bool fresh) {
  // The newest few live ones stay (a phone, a browser, a second device) beside the new one; a
  // login ends the oldest and every expired one.
  if (!fresh)
    tx.Exec(
        "DELETE FROM tokens WHERE user_id = $1 AND (expires <= $2 OR hash NOT IN (SELECT hash FROM tokens WHERE"
        " user_id = $1 AND expires > $2 ORDER BY created DESC, hash LIMIT $3))",
        {l.user, now, ctx.opt.rules.liveTokens - 1});
  l.token = Hex(RandomBytes(32));
  tx.Exec("INSERT INTO tokens (hash, user_id, created, expires) VALUES ($1, $2, $3, $4)",
          {DbBytes{Sha256(l.token)}, l.user, now, now + ctx.opt.rules.tokenSeconds * kMsPerSecond});
  l.loginTime = now;
}

json LoginJson(const Context& ctx, const Login& l, bool withEmail) {
  json j = {{"loginTime", l.loginTime},
            {"refreshTime", l.loginTime + ctx.opt.rules.refreshAfterMs},
            {"expiresIn", ctx.opt.rules.tokenSeconds},
            {"walletAddress", l.address},
            {"token", l.token},
            {"userId", l.user},
            {"userName", l.name}};
  if (withEmail) j["email"] = l.email;
  return j;
}

bool Authorise(Call& c, const std::string& token) {
  if (token.empty() || token.size() > 256) return false;
  c.tokenHash = Sha256(token);
  auto t = FirstOf<TokenRow>(
      c.ctx.db->Read("SELECT user_id, expires FROM tokens WHERE hash = $1", {DbBytes{c.tokenHash}}));
  if (!t || t->expires <= c.now) return false;
  c.user = t->userId;
  return true;
}

json Register(Call& c) {
  long long gid = GameIdField(c);
  std::string data = c.Text("data", 2048);
  json payload;
  NewAccount account;
  {
    // The arithmetic takes its turn; the store's work (which may wait for a server) does not.
    CoreQueue::Turn turn(c.ctx.newWallets);
    auto cipher = FromBase64(data);
    std::optional<std::string> plain = cipher ? c.ctx.regKey->Decrypt(*cipher) : std::nullopt;
    // One refusal for bad padding and a bad payload alike: telling them apart is a padding oracle.
    const Refusal unreadable{"SD002", "The registration data is not a sealed country code and time zone"};
    if (!plain) throw unreadable;
    payload = json::parse(*plain, nullptr, false);
    if (!RegistrationPayload(payload)) throw unreadable;
    account = PrepareAccount(c.ctx, "", true);
  }
  Login l{0, "", account.address, account.name, "", 0};
  c.ctx.db->TransactJoined([&](DbTx& tx) {
    l.user = CreateAccount(c.ctx, tx, account, payload["countryCode"], payload["timezone"], gid, c.now, c.peer);
    IssueToken(c.ctx, tx, l, c.now, true);
  });
  return RegisterReply(c.ctx, l, account.phrase);
}

json CreateWallet(Call& c) {
  UserRow me = UserRow::From(
      c.ctx.db->Read("SELECT country, timezone, gid FROM users WHERE id = $1", {c.user}).rows.at(0));
  NewAccount account = PrepareAccount(c.ctx, "");
  Login l{0, "", account.address, account.name, "", 0};
  c.ctx.db->TransactJoined([&](DbTx& tx) {
    l.user = CreateAccount(c.ctx, tx, account, me.country, me.timezone, me.gid, c.now, c.peer);
    IssueToken(c.ctx, tx, l, c.now, true);
  });
  return RegisterReply(c.ctx, l, account.phrase);
}

json LoginWithPhrase(Call& c) {
  std::string phrase = NormalizeMnemonic(c.Words("mnemonic", 512));
  std::string why;
  if (phrase.empty() || !EntropyFromMnemonic(phrase, &why))
    throw Refusal{"SD010", why.empty() ? "The recovery phrase is empty" : why};
  const std::string index = PhraseIndex(c.ctx, phrase);
  for (int attempt = 0;; ++attempt) {
    auto known = FirstOf<UserRow>(
        c.ctx.db->Read("SELECT id, address, name, email FROM users WHERE phrase_hash = $1", {DbBytes{index}}));
    // A wallet made elsewhere: same phrase, same address.
    std::optional<NewAccount> imported;
    if (!known) imported = PrepareAccount(c.ctx, phrase);
    Login l = known ? Login{known->id, "", known->address, known->name, known->email, 0}
                    : Login{0, "", imported->address, imported->name, "", 0};
    try {
      c.ctx.db->TransactJoined([&](DbTx& tx) {
        if (imported) l.user = CreateAccount(c.ctx, tx, *imported, "", "", 0, c.now, c.peer);
        IssueToken(c.ctx, tx, l, c.now, imported.has_value());
      });
    } catch (const DbConstraint&) {
      if (attempt < 3) continue;  // the same phrase imported twice at once: log in to the one made
      throw;
    }
    return LoginJson(c.ctx, l, true);
  }
}

json RefreshToken(Call& c) {
  Login l = LoginOf(c.ctx, c.user);
  c.ctx.db->TransactJoined([&](DbTx& tx) {
    DbResult gone = tx.Exec("DELETE FROM tokens WHERE hash = $1", {DbBytes{c.tokenHash}});
    if (gone.affected != 1) throw Refusal{"SD011", "The token was already replaced"};
    IssueToken(c.ctx, tx, l, c.now);
  });
  return LoginJson(c.ctx, l, true);
}

json ExportKey(Call& c) {
  UserRow me = UserRow::From(c.ctx.db->Read("SELECT key_sealed FROM users WHERE id = $1", {c.user}).rows.at(0));
  auto key = Open(c.ctx.sealKey, me.keySealed);
  if (!key) throw std::runtime_error("a sealed key does not open");
  return "0x" + *key;
}

}  // namespace nftservice::ops
