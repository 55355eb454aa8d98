/*
 * Supplies millisecond times, the country code, picture downloads and clipboard writes to the NFT
 * code. Both picture loaders share Download and differ only in what a failed transfer yields.
 * MillisecondNow sends its ticks through MillisecondsOf, so ticks become milliseconds in one
 * place.
 */
#include "src/nft/api/Utility.h"

#include <chrono>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/ui/Sprite.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/NFTServer.h"

namespace NFT {

namespace {
// Ticks of 100 ns from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochTicks = 621355968000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

// The text is taken by value because the coroutine lives on after its caller returns; a reference
// could dangle across the wait.
engine::Routine ClearLater(std::string text) {
  co_await engine::WaitRealtime(Utility::kSecretClipboardSeconds);
  // If something else was copied in the meantime, the comparison fails and the newer content
  // stays.
  if (engine::Device::GetClipboard() == text) engine::Device::SetClipboard("");
}

void Download(engine::Component& host, const std::string& url, bool withDefault, Utility::PictureCallback callback) {
  engine::HttpRequest request = engine::HttpRequest::Get(url);
  const std::string& pem = NFTConfig::Instance().TrustedCertificate;
  if (!pem.empty()) request.TrustCertificate(pem);
  engine::HttpClient::SendPicture(host, std::move(request),
                                  [url, withDefault, callback = std::move(callback)](std::shared_ptr<engine::Texture> t) {
                                    std::shared_ptr<const engine::Sprite> picture;
                                    if (t) {
                                      // The size is read before t is moved: argument order is not
                                      // fixed in C++, so t->width() inside the call might meet an
                                      // emptied pointer.
                                      int w = t->width(), h = t->height();
                                      picture = engine::Sprite::Create(std::move(t), 0, 0, w, h, url);
                                    } else if (withDefault) {
                                      picture = engine::Sprites::Load(Utility::kDefaultAvatar);
                                    }
                                    if (callback) callback(std::move(picture));
                                  });
}
}  // namespace

int64_t Utility::MillisecondsOf(int64_t unixSeconds, int64_t extraTicks100ns) {
  int64_t ticks = kEpochTicks + unixSeconds * kTicksPerSecond + extraTicks100ns;
  // The epoch cancels out and 10000 ticks make one millisecond. For 1 second and 25000 extra
  // ticks, 10025000 / 10000 gives 1002, the fraction being cut off.
  return (ticks - kEpochTicks) / 10000;
}

int64_t Utility::MillisecondNow() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  // The system clock's own tick length depends on the platform, hence the cast to 100 ns ticks
  // first.
  int64_t ticks =
      std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>>(since).count();
  return MillisecondsOf(0, ticks);
}

std::string Utility::CountryCodeOf(std::string_view locale) { return engine::Device::CountryFromLocale(locale, ""); }

std::string Utility::GetCountryCode() {
  // The first variable that is set and not empty decides, even if it names no region; later ones
  // are then not consulted.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return CountryCodeOf(v);
  return "";
}

void Utility::loadImage(engine::Component& host, const std::string& url, PictureCallback callback) {
  Download(host, url, false, std::move(callback));
}

void Utility::loadProfile(engine::Component& host, const std::string& url, PictureCallback callback) {
  Download(host, url, true, std::move(callback));
}

void Utility::Copy(const std::string& text) { engine::Device::SetClipboard(text); }

void Utility::CopySecret(const std::string& text) {
  engine::Device::SetClipboard(text);
  // Run on NFTServer, so the clearing is not tied to the component that asked for the copy.
  NFTServer::Instance()->StartRoutine(ClearLater(text));
}

}  // namespace NFT
