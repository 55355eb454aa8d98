#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Component;
class Sprite;
}  // namespace engine

namespace NFT {

// Time, locale, picture downloads and the clipboard rule of the NFT layer.
class Utility {
 public:
  using PictureCallback = std::function<void(std::shared_ptr<const engine::Sprite>)>;

  // Now, in milliseconds since 1970-01-01 00:00 UTC.
  static int64_t MillisecondNow();
  // The milliseconds of a point of the system clock, computed as the game's own clock does.
  static int64_t MillisecondsOf(int64_t unixSeconds, int64_t extraTicks100ns = 0);
  // The locale's region ("de_AT.UTF-8" gives "AT"); "" when the locale names none.
  static std::string GetCountryCode();
  static std::string CountryCodeOf(std::string_view locale);

  // Downloads a picture on `host` (a reply after the host is gone is dropped): none on failure.
  static void loadImage(engine::Component& host, const std::string& url, PictureCallback callback);
  // The same for avatars: the default avatar "ICON/touxiang" instead of none.
  static void loadProfile(engine::Component& host, const std::string& url, PictureCallback callback);
  static constexpr const char* kDefaultAvatar = "ICON/touxiang";

  // Puts a secret (a phrase, a key) on the clipboard and takes it off again after 60 s when it
  // is still there.
  static void CopySecret(const std::string& text);
  static void Copy(const std::string& text);
  static constexpr float kSecretClipboardSeconds = 60.0f;
};

}  // namespace NFT
