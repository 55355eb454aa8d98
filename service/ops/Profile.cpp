/*
 * Lets a player change name and avatar, and proves control of an e-mail address by a six-digit
 * code, to bind it or to log in. SendVerifyCode stores a keyed hash of the code and writes the
 * code itself to a mailbox file; BindEmail and EmailLogin pass what the player typed to UseCode,
 * which spends it. Between these calls the state is in two tables keyed by address and purpose:
 * email_codes has the current code, code_limits the sending windows, failures and lock. Sending
 * comes first, as it makes the code_limits row that UseCode updates.
 */
#include <sys/stat.h>

#include <fstream>

#include "service/Crypto.h"
#include "service/Pictures.h"
#include "service/Validation.h"
#include "service/ops/Accounts.h"
#include "service/ops/Operations.h"
#include "service/ops/Rows.h"

namespace nftservice::ops {
namespace {

// Shared by a malformed address, a wrong, expired or used code and a code sent for another player,
// so the reply does not tell which it was.
const Refusal kNoSuchCode{"SD035", "Email or verification code does not exist"};

// Keyed because six digits give just a million codes: a plain hash could be undone by trying them
// all. The address is hashed in, so equal codes for two addresses differ; the purpose is not, and
// is kept apart by the purpose column.
std::string CodeHash(const Context& ctx, const std::string& email, const std::string& code) {
  return Hex(HmacSha256(ctx.sealKey, "code:" + email + ":" + code));
}

void Mail(Context& ctx, const std::string& to, const std::string& subject, const std::string& body, long long now) {
  json line = {{"time", now}, {"to", to}, {"subject", subject}, {"body", body}};
  // Held until the line is written and the mode set, so that lines from parallel requests do not
  // mix.
  std::lock_guard<std::mutex> lock(ctx.mailMutex);
  std::filesystem::path p = MailboxFile(ctx.opt.dataDir);
  std::ofstream out(p, std::ios::app);
  out << line.dump() << "\n";
  out.close();
  ::chmod(p.c_str(), 0600);
}

// "avatar_N.png" or "N", for N from 1 to kAvatarCount; 0 for anything else.
int AvatarNumber(const std::string& id) {
  const std::string prefix = "avatar_", suffix = ".png";
  std::string_view n = id;
  // "avatar_12.png" has 13 characters against 11 for prefix and suffix, which leaves the 2 of
  // "12". The strict comparison keeps a bare "avatar_.png" from being cut to nothing.
  if (n.size() > prefix.size() + suffix.size() && n.starts_with(prefix) && n.ends_with(suffix))
    n = n.substr(prefix.size(), n.size() - prefix.size() - suffix.size());
  auto number = Digits(n, 2);
  // A leading zero is refused, so "07" gives 0 and each avatar has one spelling of its number.
  return number && n[0] != '0' && *number <= kAvatarCount ? static_cast<int>(*number) : 0;
}

// Minutes are rounded up: 60001 ms left reads as 2, and 1 ms as 1 rather than 0.
[[noreturn]] void Locked(long long until, long long now) {
  throw Refusal{"SD036", "Too many wrong codes: this address is locked for " +
                             std::to_string((until - now + 59999) / 60000) + " more minutes"};
}

// The address's counters, made on first use and locked for the rest of the transaction.
CodeLimitRow CodeLimits(DbTx& tx, const std::string& email, const std::string& purpose, long long now) {
  tx.Exec(
      "INSERT INTO code_limits (email, purpose, last_sent, hour_start, hour_count, day_start, day_count, failures,"
      " locked_until) VALUES ($1, $2, 0, $3, 0, $3, 0, 0, 0) ON CONFLICT (email, purpose) DO NOTHING",
      {email, purpose, now});
  // Setting failures to itself changes nothing but takes the row's write lock, which a plain
  // SELECT would not, so parallel requests cannot pass the limits on the same counts. The INSERT
  // before it ensures there is a row for at(0).
  return CodeLimitRow::From(
      tx.Exec("UPDATE code_limits SET failures = failures WHERE email = $1 AND purpose = $2 RETURNING last_sent,"
              " hour_start, hour_count, day_start, day_count, failures, locked_until",
              {email, purpose})
          .rows.at(0));
}

// Checks a code and uses it up; the user it was sent for (0 when it does not match). Each try
// is counted by the UPDATE that reads the code, so tries in parallel cannot share a count.
long long UseCode(Context& ctx, const std::string& email, const std::string& purpose, const std::string& code,
                  long long now) {
  const Rules& rules = ctx.opt.rules;
  long long user = 0, lockedUntil = 0;
  ctx.db->Transact([&](DbTx& tx) {
    // Set again inside the body, so that the result comes from this run of it alone, should the
    // transaction be run again.
    user = 0;
    lockedUntil = 0;
    DbResult limits = tx.Exec("SELECT locked_until FROM code_limits WHERE email = $1 AND purpose = $2", {email, purpose});
    if (!limits.empty() && limits[0].Int("locked_until") > now) {
      lockedUntil = limits[0].Int("locked_until");
      return;
    }
    // An unknown, expired or worn-out code matches no row and leaves user at 0. With codeTries at
    // 5, tries 0 to 4 match and the sixth attempt does not, even with the right code.
    DbResult r = tx.Exec(
        "UPDATE email_codes SET tries = tries + 1 WHERE email = $1 AND purpose = $2 AND expires > $3 AND tries < $4"
        " RETURNING user_id, code_hash",
        {email, purpose, now, rules.codeTries});
    if (r.empty()) return;
    if (!SameSecret(r[0].Str("code_hash"), CodeHash(ctx, email, code))) {
      // Failures are kept apart from the code's own tries because a new code starts its tries at
      // 0; this count carries over from code to code until a success or a lock clears it.
      DbResult f = tx.Exec(
          "UPDATE code_limits SET failures = failures + 1 WHERE email = $1 AND purpose = $2 RETURNING failures",
          {email, purpose});
      if (!f.empty() && f[0].Int("failures") >= rules.codeFailuresToLock)
        tx.Exec("UPDATE code_limits SET failures = 0, locked_until = $1 WHERE email = $2 AND purpose = $3",
                {now + rules.codeLockMs, email, purpose});
      // Returns instead of throwing, since an exception leaving the transaction would undo the try
      // and failure just counted.
      return;
    }
    // Deleted in the transaction that checked it, so a code works once.
    tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, purpose});
    tx.Exec("UPDATE code_limits SET failures = 0 WHERE email = $1 AND purpose = $2", {email, purpose});
    user = r[0].Int("user_id");
  });
  if (lockedUntil) Locked(lockedUntil, now);
  return user;
}

// The player a code for `type` goes to: the caller, or for a log-in the address's owner; 0 when
// no code may go (bound to another wallet, or a log-in to an address no wallet has). The reply
// is the same either way, so that it does not tell which addresses are bound.
long long CodeOwner(const Call& c, const std::string& email, const std::string& type) {
  auto bound = FirstOf<UserRow>(c.ctx.db->Read("SELECT id FROM users WHERE email = $1", {email}));
  // An address that is free, or already the caller's own, gives the caller.
  if (type == "BindEmail") return bound && bound->id != c.user ? 0 : c.user;
  return bound ? bound->id : 0;
}

}  // namespace

json ModifyName(Call& c) {
  std::string name = c.Text("name", 128);
  if (!DisplayName(name, 24))
    throw Refusal{"SD020", "A name has 1 to 24 characters, something visible and no line breaks or direction marks"};
  c.ctx.db->Exec("UPDATE users SET name = $1 WHERE id = $2", {name, c.user});
  return 1;
}

json AvatarList(Call&) {
  json list = json::array();
  for (int i = 1; i <= kAvatarCount; ++i)
    list.push_back({{"id", std::to_string(i)}, {"avatar", "avatar_" + std::to_string(i) + ".png"}});
  return list;
}

json SetAvatar(Call& c) {
  int number = AvatarNumber(c.Text("avatarId", 64));
  if (!number) throw Refusal{"SD021", "Unknown avatar"};
  // Built from the number, not from the input, so "7" and "avatar_7.png" both store
  // "avatar_7.png".
  std::string avatar = "avatar_" + std::to_string(number) + ".png";
  c.ctx.db->Exec("UPDATE users SET avatar = $1 WHERE id = $2", {avatar, c.user});
  return avatar;
}

json Profile(Call& c) {
  UserRow me = UserRow::From(c.ctx.db->Read("SELECT avatar FROM users WHERE id = $1", {c.user}).rows.at(0));
  return {{"avatar", me.avatar}};
}

json SendVerifyCode(Call& c) {
  std::string type = c.Text("type", 32);
  std::string email = c.Email("email", Refusal{"SD030", "That is not an e-mail address"});
  if (type != "BindEmail" && type != "Login") throw Refusal{"SD031", "Unknown code purpose"};
  long long owner = CodeOwner(c, email, type);
  std::string code = std::to_string(RandomBetween(0, 999999));
  // Pads to six digits: 42 becomes "000042".
  code.insert(0, 6 - code.size(), '0');
  const Rules& rules = c.ctx.opt.rules;
  c.ctx.db->Transact([&](DbTx& tx) {
    // The limits apply even when owner is 0; otherwise a missing cooldown would show which
    // addresses are bound.
    const CodeLimitRow l = CodeLimits(tx, email, type, c.now);
    if (l.lockedUntil > c.now) Locked(l.lockedUntil, c.now);
    if (c.now - l.lastSent < rules.codeCooldownMs) {
      // Rounded up to whole seconds: with a cooldown of 60000 ms and 1500 ms gone, 58500 ms are
      // left and the reply says 59.
      long long left = (rules.codeCooldownMs - (c.now - l.lastSent) + 999) / 1000;
      throw Refusal{"SD034", "Wait " + std::to_string(left) + " s before asking for another code"};
    }
    // Fixed windows: an hour and a day from the first code of each.
    long long hourStart = l.hourStart, hourCount = l.hourCount, dayStart = l.dayStart, dayCount = l.dayCount;
    if (c.now - hourStart >= kMsPerHour) hourStart = c.now, hourCount = 0;
    if (c.now - dayStart >= kMsPerDay) dayStart = c.now, dayCount = 0;
    if (hourCount >= rules.codesPerHour || dayCount >= rules.codesPerDay) {
      long long until = dayCount >= rules.codesPerDay ? dayStart + kMsPerDay : hourStart + kMsPerHour;
      throw Refusal{"SD037", "Enough codes were sent to this address: the next one in " +
                                 std::to_string((until - c.now + 59999) / 60000) + " minutes"};
    }
    tx.Exec(
        "UPDATE code_limits SET last_sent = $1, hour_start = $2, hour_count = $3, day_start = $4, day_count = $5"
        " WHERE email = $6 AND purpose = $7",
        {c.now, hourStart, hourCount + 1, dayStart, dayCount + 1, email, type});
    // The older code goes first, so that just the newest one works.
    tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, type});
    if (owner)
      tx.Exec(
          "INSERT INTO email_codes (email, purpose, user_id, code_hash, sent, expires, tries) VALUES"
          " ($1, $2, $3, $4, $5, $6, 0)",
          {email, type, owner, CodeHash(c.ctx, email, code), c.now, c.now + rules.codeLifetimeMs});
  });
  // Mail is written after the transaction, so a refused request sends none and a mailed code is
  // already stored. The two cases differ in the mail alone, which the address's holder reads; the
  // replies match.
  if (!owner) {
    Mail(c.ctx, email, "Your chaserun code",
         type == "Login" ? "A login code was asked for this address, but no wallet is bound to it."
                         : "This address is bound to another wallet already; no code was sent.",
         c.now);
    return {{"cooldown", rules.codeCooldownMs / kMsPerSecond}, {"status", "true"}};
  }
  Mail(c.ctx, email, "Your chaserun code", "Your code is " + code + ". It is valid for 10 minutes.", c.now);
  return {{"cooldown", rules.codeCooldownMs / kMsPerSecond}, {"status", "true"}};
}

json BindEmail(Call& c) {
  std::string code = c.Text("code", 16);
  std::string email = c.Email("email", kNoSuchCode);
  long long user = UseCode(c.ctx, email, "BindEmail", code, c.now);
  // The code must have been sent for this same player. One sent for somebody else is refused here,
  // though UseCode has already used it up.
  if (user != c.user || user == 0) throw kNoSuchCode;
  c.ctx.db->Exec("UPDATE users SET email = $1 WHERE id = $2", {email, c.user});
  return 1;
}

json EmailLogin(Call& c) {
  std::string code = c.Text("code", 16);
  std::string email = c.Email("email", kNoSuchCode);
  long long user = UseCode(c.ctx, email, "Login", code, c.now);
  if (!user) throw kNoSuchCode;
  // The player is the one stored with the code when it was sent, not looked up again by address.
  // The reply is built once the token's transaction is over.
  Login l = LoginOf(c.ctx, user);
  c.ctx.db->Transact([&](DbTx& tx) { IssueToken(c.ctx, tx, l, c.now); });
  return LoginJson(c.ctx, l, true);
}

}  // namespace nftservice::ops
