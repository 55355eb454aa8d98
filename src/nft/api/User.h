/*
 * Declares the e-mail login and the calls that change or read a user's profile. EmailLoginData is
 * the shared form of a login: the e-mail login yields it directly, and Wallet converts its own
 * login and refresh replies to it before handing them to NFTServer. Each request reports through
 * its callback, and the host may be left out.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"

namespace engine {
class Component;
}

namespace NFT::API {

// Login by e-mail and the profile operations.
class User : public Singleton<User> {
 public:
  // WalletLoginData::toLoginData fills this struct by position, so the field order matters:
  // swapping loginTime and refreshTime would still compile and exchange the two values.
  struct EmailLoginData {
    int64_t loginTime = 0;
    int64_t refreshTime = 0;
    int64_t expiresIn = 0;
    std::string walletAddress;
    std::string token;
    int64_t userId = 0;
    std::string userName = "";
    // User_EmailLogin overwrites this with the address that was used to log in.
    std::string email = "";
    static void Map(engine::JsonMapper<EmailLoginData>& m);
  };
  struct SendVerifyCodeData {
    int64_t cooldown = 0;
    std::string status;
    static void Map(engine::JsonMapper<SendVerifyCodeData>& m);
  };
  struct UserAvatarData {
    std::string id;
    std::string avatar;
    static void Map(engine::JsonMapper<UserAvatarData>& m);
  };
  struct UserProfileData {
    std::string avatar;
    static void Map(engine::JsonMapper<UserProfileData>& m);
  };
  // Written as compact JSON and encrypted for the registration.
  struct User_Register_Data {
    // Empty when the locale names no region. Wallet fills both fields by position, and as both are
    // strings the compiler would not notice a swap.
    std::string countryCode;
    // An offset as Wallet::TimezoneText writes it: 3600 seconds become "+01:00".
    std::string timezone;
    static void Map(engine::JsonMapper<User_Register_Data>& m);
  };

  using EmailLoginResult = ServiceResult<EmailLoginData>;
  using ModifyNameResult = ServiceResult<int>;
  using BindEmailResult = ServiceResult<int>;
  using SendVerifyCodeResult = ServiceResult<SendVerifyCodeData>;
  using UserSetAvatarResult = ServiceResult<std::string>;
  using UserAvatarListResult = ServiceResult<std::vector<UserAvatarData>>;
  using UserProfileResult = ServiceResult<UserProfileData>;

  static std::string User_EmailLogin_URL();
  static std::string User_ModifyName_URL();
  static std::string User_BindEmail_URL();
  static std::string User_SendVerifyCode_URL();
  static std::string User_SetAvatar_URL();
  static std::string User_AvatarList_URL();
  static std::string User_Profile_URL();

  // When the reply has data, the login is also stored in NFTServer, so the callback need not do
  // it.
  void User_EmailLogin(const std::string& email, const std::string& code, ResultCallback<EmailLoginResult> callback,
                       engine::Component* host = nullptr);
  void User_ModifyName(const std::string& userName, ResultCallback<ModifyNameResult> callback,
                       engine::Component* host = nullptr);
  void User_BindEmail(const std::string& email, const std::string& code, ResultCallback<BindEmailResult> callback,
                      engine::Component* host = nullptr);
  void User_SendVerifyCode(const std::string& email, const std::string& type,
                           ResultCallback<SendVerifyCodeResult> callback, engine::Component* host = nullptr);
  void User_SetAvatar(const std::string& avatarId, ResultCallback<UserSetAvatarResult> callback,
                      engine::Component* host = nullptr);
  void User_AvatarList(ResultCallback<UserAvatarListResult> callback, engine::Component* host = nullptr);
  void User_Profile(ResultCallback<UserProfileResult> callback, engine::Component* host = nullptr);

 private:
  friend class Singleton<User>;
  User() = default;
};

}  // namespace NFT::API
