/*
 * Maps the account structures to JSON and sends the requests for login, name, e-mail binding,
 * verification codes and avatars. Each method passes its address and parameters to Get or Post
 * along with the caller's host and callback. The login differs from the rest: it goes out as
 * Auth::Open and adds a handler that stores the login data in NFTServer, while the others use
 * Auth::Token and add no handler.
 */
#include "src/nft/api/User.h"

#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTLog.h"
#include "src/nft/api/Request.h"

namespace NFT::API {

void User::EmailLoginData::Map(engine::JsonMapper<EmailLoginData>& m) {
  m("loginTime", &EmailLoginData::loginTime)("refreshTime", &EmailLoginData::refreshTime)(
      "expiresIn", &EmailLoginData::expiresIn)("walletAddress", &EmailLoginData::walletAddress)(
      "token", &EmailLoginData::token)("userId", &EmailLoginData::userId)("userName", &EmailLoginData::userName)(
      "email", &EmailLoginData::email);
}
void User::SendVerifyCodeData::Map(engine::JsonMapper<SendVerifyCodeData>& m) {
  m("cooldown", &SendVerifyCodeData::cooldown)("status", &SendVerifyCodeData::status);
}
void User::UserAvatarData::Map(engine::JsonMapper<UserAvatarData>& m) {
  m("id", &UserAvatarData::id)("avatar", &UserAvatarData::avatar);
}
void User::UserProfileData::Map(engine::JsonMapper<UserProfileData>& m) { m("avatar", &UserProfileData::avatar); }
// This one is written, not read: Wallet::RegisterPayloadJson turns it into the registration text,
// so these keys are part of what gets encrypted.
void User::User_Register_Data::Map(engine::JsonMapper<User_Register_Data>& m) {
  m("countryCode", &User_Register_Data::countryCode)("timezone", &User_Register_Data::timezone);
}

std::string User::User_EmailLogin_URL() { return NFTConfig::RootUrl() + "user:emailLogin"; }
std::string User::User_ModifyName_URL() { return NFTConfig::RootUrl() + "user:modifyName"; }
std::string User::User_BindEmail_URL() { return NFTConfig::RootUrl() + "user:bindEmail"; }
std::string User::User_SendVerifyCode_URL() { return NFTConfig::RootUrl() + "user:sendVerifyCode"; }
std::string User::User_SetAvatar_URL() { return NFTConfig::RootUrl() + "user:setAvatar"; }
std::string User::User_AvatarList_URL() { return NFTConfig::RootUrl() + "user:avatarList"; }
std::string User::User_Profile_URL() { return NFTConfig::RootUrl() + "user:profile"; }

void User::User_EmailLogin(const std::string& email, const std::string& code, ResultCallback<EmailLoginResult> callback,
                           engine::Component* host) {
  // The handler captures email by value because the reply can arrive after this method has
  // returned, when the caller's string may be gone.
  Post<EmailLoginResult>(User_EmailLogin_URL(), {{"email", email}, {"code", code}}, Auth::Open, host, std::move(callback),
                         [email](EmailLoginResult& r, const std::string&) {
                           // A reply without data leaves the login held by NFTServer as it is and
                           // logs nothing.
                           if (!r.data) return;
                           // The address used to log in replaces whatever the reply held, and has
                           // to be set before the data goes to NFTServer.
                           r.data->email = email;
                           NFTServer::Instance()->SetLoginData(*r.data);
                           // LogLogin takes no arguments, so the new login is stored before it is
                           // called.
                           NFTLog::Instance().LogLogin();
                         });
}

void User::User_ModifyName(const std::string& userName, ResultCallback<ModifyNameResult> callback,
                           engine::Component* host) {
  // The service's key is "name", although the login data calls the same thing userName.
  Post<ModifyNameResult>(User_ModifyName_URL(), {{"name", userName}}, Auth::Token, host, std::move(callback));
}

void User::User_BindEmail(const std::string& email, const std::string& code, ResultCallback<BindEmailResult> callback,
                          engine::Component* host) {
  Post<BindEmailResult>(User_BindEmail_URL(), {{"email", email}, {"code", code}}, Auth::Token, host, std::move(callback));
}

void User::User_SendVerifyCode(const std::string& email, const std::string& type,
                               ResultCallback<SendVerifyCodeResult> callback, engine::Component* host) {
  // The cooldown in the reply only reaches the callback; no timer starts here, so pacing repeated
  // requests is up to the caller.
  Get<SendVerifyCodeResult>(User_SendVerifyCode_URL(), {{"email", email}, {"type", type}}, Auth::Token, host,
                            std::move(callback));
}

void User::User_SetAvatar(const std::string& avatarId, ResultCallback<UserSetAvatarResult> callback,
                          engine::Component* host) {
  // Expects the id of an entry from the avatar list, not its avatar text.
  Post<UserSetAvatarResult>(User_SetAvatar_URL(), {{"avatarId", avatarId}}, Auth::Token, host, std::move(callback));
}

void User::User_AvatarList(ResultCallback<UserAvatarListResult> callback, engine::Component* host) {
  Get<UserAvatarListResult>(User_AvatarList_URL(), {}, Auth::Token, host, std::move(callback));
}

void User::User_Profile(ResultCallback<UserProfileResult> callback, engine::Component* host) {
  Get<UserProfileResult>(User_Profile_URL(), {}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
