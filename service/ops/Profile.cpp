#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "service/Crypto.h"
#include "service/Pictures.h"
#include "service/ops/Accounts.h"
#include "service/ops/Operations.h"

namespace nftservice::ops {
namespace {

bool PlausibleEmail(const std::string& e) {
  static const std::regex re(R"(^[A-Za-z0-9._%+\-]{1,64}@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)+$)");
  return e.size() <= 254 && std::regex_match(e, re);
}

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

std::string LowerAscii(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Checks a code and uses it up; the user it was sent for (0 when it does not match).
long long UseCode(Context& ctx, const std::string& email, const std::string& purpose, const std::string& code,
                  long long now) {
  long long user = 0;
  ctx.db->Transact([&](DbTx& tx) {
    DbResult r = tx.Exec("SELECT user_id, code_hash, expires, tries FROM email_codes WHERE email = $1 AND purpose = $2",
                         {email, purpose});
    if (r.empty() || r[0].Int(2) <= now) return;
    if (!SameSecret(r[0].Str(1), CodeHash(ctx, email, code))) {
      if (r[0].Int(3) + 1 >= ctx.opt.rules.codeTries)
        tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, purpose});
      else
        tx.Exec("UPDATE email_codes SET tries = tries + 1 WHERE email = $1 AND purpose = $2", {email, purpose});
      return;
    }
    tx.Exec("DELETE FROM email_codes WHERE email = $1 AND purpose = $2", {email, purpose});
    user = r[0].Int(0);
  });
  return user;
}

// The player a code for `type` goes to: the caller, or for a log-in the address's owner.
long long CodeOwner(const Call& c, const std::string& email, const std::string& type) {
  DbResult bound = c.ctx.db->Exec("SELECT id FROM users WHERE email = $1", {email});
  if (type == "BindEmail" && !bound.empty() && bound[0].Int(0) != c.user)
    throw Refusal{"SD032", "That e-mail address is bound to another wallet"};
  if (type != "Login") return c.user;
  if (bound.empty()) throw Refusal{"SD033", "No wallet is bound to that e-mail address"};
  return bound[0].Int(0);
}

}  // namespace

json ModifyName(Call& c) {
  std::string name = c.Field("name", true, 128);
  size_t chars = 0;
  for (unsigned char ch : name) chars += (ch & 0xc0) != 0x80;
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
  std::string id = c.Field("avatarId", true, 64);
  static const std::regex re(R"(^avatar_([1-9][0-9]?)\.png$)");
  std::smatch m;
  std::string avatar;
  if (std::regex_match(id, m, re) && std::stoi(m[1]) <= kAvatarCount)
    avatar = id;
  else if (std::regex_match(id, std::regex("^[1-9][0-9]?$")) && std::stoi(id) <= kAvatarCount)
    avatar = "avatar_" + id + ".png";
  else
    throw Refusal{"SD021", "Unknown avatar"};
  c.ctx.db->Exec("UPDATE users SET avatar = $1 WHERE id = $2", {avatar, c.user});
  return avatar;
}

json Profile(Call& c) {
  DbResult r = c.ctx.db->Exec("SELECT avatar FROM users WHERE id = $1", {c.user});
  return {{"avatar", r[0].Str(0)}};
}

json SendVerifyCode(Call& c) {
  std::string email = LowerAscii(c.Field("email", true, 254));
  std::string type = c.Field("type", true, 32);
  if (!PlausibleEmail(email)) throw Refusal{"SD030", "That is not an e-mail address"};
  if (type != "BindEmail" && type != "Login") throw Refusal{"SD031", "Unknown code purpose"};
  long long owner = CodeOwner(c, email, type);
  std::string code = std::to_string(RandomBetween(0, 999999));
  code.insert(0, 6 - code.size(), '0');
  const Rules& rules = c.ctx.opt.rules;
  c.ctx.db->Transact([&](DbTx& tx) {
    DbResult last = tx.Exec("SELECT sent FROM email_codes WHERE email = $1 AND purpose = $2", {email, type});
    if (!last.empty() && c.now - last[0].Int(0) < rules.codeCooldownMs) {
      long long left = (rules.codeCooldownMs - (c.now - last[0].Int(0)) + 999) / 1000;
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
  std::string email = LowerAscii(c.Field("email", true, 254));
  std::string code = c.Field("code", true, 16);
  long long user = UseCode(c.ctx, email, "BindEmail", code, c.now);
  if (user != c.user || user == 0) throw Refusal{"SD035", "Email or verification code does not exist"};
  c.ctx.db->Exec("UPDATE users SET email = $1 WHERE id = $2", {email, c.user});
  return 1;
}

json EmailLogin(Call& c) {
  std::string email = LowerAscii(c.Field("email", true, 254));
  std::string code = c.Field("code", true, 16);
  long long user = UseCode(c.ctx, email, "Login", code, c.now);
  if (!user) throw Refusal{"SD035", "Email or verification code does not exist"};
  Login l{};
  c.ctx.db->Transact([&](DbTx& tx) { l = IssueToken(c.ctx, tx, user, c.now); });
  return LoginJson(c.ctx, l, true);
}

}  // namespace nftservice::ops
