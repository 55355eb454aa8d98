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

const Refusal kNoSuchCode{"SD035", "Email or verification code does not exist"};

std::string CodeHash(const Context& ctx, const std::string& email, const std::string& code) {
  return Hex(HmacSha256(ctx.sealKey, "code:" + email + ":" + code));
}

void Mail(Context& ctx, const std::string& to, const std::string& subject, const std::string& body, long long now) {
  json line = {{"time", now}, {"to", to}, {"subject", subject}, {"body", body}};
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
  if (n.size() > prefix.size() + suffix.size() && n.starts_with(prefix) && n.ends_with(suffix))
    n = n.substr(prefix.size(), n.size() - prefix.size() - suffix.size());
  auto number = Digits(n, 2);
  return number && n[0] != '0' && *number <= kAvatarCount ? static_cast<int>(*number) : 0;
}

// Checks a code and uses it up; the user it was sent for (0 when it does not match).
long long UseCode(Context& ctx, const std::string& email, const std::string& purpose, const std::string& code,
                  long long now) {
  long long user = 0;
  ctx.db->Transact([&](DbTx& tx) {
    auto sent = FirstOf<EmailCodeRow>(tx.Exec(
        "SELECT user_id, code_hash, expires, tries FROM email_codes WHERE email = $1 AND purpose = $2", {email, purpose}));
    if (!sent || sent->expires <= now) return;
    if (!SameSecret(sent->codeHash, CodeHash(ctx, email, code))) {
      if (sent->tries + 1 >= ctx.opt.rules.codeTries)
        tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, purpose});
      else
        tx.Exec("UPDATE email_codes SET tries = tries + 1 WHERE email = $1 AND purpose = $2", {email, purpose});
      return;
    }
    tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, purpose});
    user = sent->userId;
  });
  return user;
}

// The player a code for `type` goes to: the caller, or for a log-in the address's owner.
long long CodeOwner(const Call& c, const std::string& email, const std::string& type) {
  auto bound = FirstOf<UserRow>(c.ctx.db->Read("SELECT id FROM users WHERE email = $1", {email}));
  if (type == "BindEmail" && bound && bound->id != c.user)
    throw Refusal{"SD032", "That e-mail address is bound to another wallet"};
  if (type != "Login") return c.user;
  if (!bound) throw Refusal{"SD033", "No wallet is bound to that e-mail address"};
  return bound->id;
}

}  // namespace

json ModifyName(Call& c) {
  std::string name = c.Text("name", 128);
  size_t chars = CodePoints(name);
  if (chars < 1 || chars > 24 || name.find_first_not_of(' ') == std::string::npos)
    throw Refusal{"SD020", "A name has 1 to 24 characters"};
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
  code.insert(0, 6 - code.size(), '0');
  const Rules& rules = c.ctx.opt.rules;
  c.ctx.db->Transact([&](DbTx& tx) {
    auto last = FirstOf<EmailCodeRow>(
        tx.Exec("SELECT sent FROM email_codes WHERE email = $1 AND purpose = $2", {email, type}));
    if (last && c.now - last->sent < rules.codeCooldownMs) {
      long long left = (rules.codeCooldownMs - (c.now - last->sent) + 999) / 1000;
      throw Refusal{"SD034", "Wait " + std::to_string(left) + " s before asking for another code"};
    }
    tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, type});
    tx.Exec(
        "INSERT INTO email_codes (email, purpose, user_id, code_hash, sent, expires, tries) VALUES"
        " ($1, $2, $3, $4, $5, $6, 0)",
        {email, type, owner, CodeHash(c.ctx, email, code), c.now, c.now + rules.codeLifetimeMs});
  });
  Mail(c.ctx, email, "Your chaserun code", "Your code is " + code + ". It is valid for 10 minutes.", c.now);
  return {{"cooldown", rules.codeCooldownMs / kMsPerSecond}, {"status", "true"}};
}

json BindEmail(Call& c) {
  std::string code = c.Text("code", 16);
  std::string email = c.Email("email", kNoSuchCode);
  long long user = UseCode(c.ctx, email, "BindEmail", code, c.now);
  if (user != c.user || user == 0) throw kNoSuchCode;
  c.ctx.db->Exec("UPDATE users SET email = $1 WHERE id = $2", {email, c.user});
  return 1;
}

json EmailLogin(Call& c) {
  std::string code = c.Text("code", 16);
  std::string email = c.Email("email", kNoSuchCode);
  long long user = UseCode(c.ctx, email, "Login", code, c.now);
  if (!user) throw kNoSuchCode;
  Login l{};
  c.ctx.db->Transact([&](DbTx& tx) { l = IssueToken(c.ctx, tx, user, c.now); });
  return LoginJson(c.ctx, l, true);
}

}  // namespace nftservice::ops
