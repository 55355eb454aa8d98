/*
 * Describes an ad service through plain data types, a set of callbacks for each ad format, and an
 * abstract class to be implemented. Apart from the two readiness checks, the calls on an ad unit
 * return nothing, so outcomes come back through the callbacks. Banners and MRecs are created, then
 * shown, hidden or destroyed; interstitial and rewarded ads are loaded, checked for readiness and
 * shown.
 */
#pragma once
// The ad-mediation SDK as the game sees it: calls by ad unit id and notices delivered on
// the main thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Color.h"

struct AdInfo {
  std::string adUnitId;
  std::string placement;
  std::string networkName;
  double revenue = 0;
};

struct AdErrorInfo {
  int code = 0;
  std::string codeName;  // printed by name
  std::string message;
};

enum class AdViewPosition { BottomCenter, TopCenter };

// An empty std::function throws when called, so an implementation has to test a callback before
// using it.
struct AdUnitNotices {
  std::function<void(const std::string&, const AdInfo&)> loaded, displayed, hidden, clicked, revenuePaid, rewardReceived;
  std::function<void(const std::string&, const AdErrorInfo&)> loadFailed, displayFailed;
};

class AdNetwork {
 public:
  // Virtual because an implementation is handed to Set as a unique_ptr to this base and may be
  // deleted through it.
  virtual ~AdNetwork() = default;
  std::function<void()> onInitialized;
  AdUnitNotices banner, mrec, interstitial, rewarded;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void Initialize() = 0;
  virtual void CreateBanner(const std::string& unit, AdViewPosition pos) = 0;
  virtual void SetBannerBackgroundColor(const std::string& unit, engine::Color c) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;
  virtual void DestroyBanner(const std::string& unit) = 0;
  virtual void CreateMRec(const std::string& unit, AdViewPosition pos) = 0;
  virtual void ShowMRec(const std::string& unit) = 0;
  virtual void HideMRec(const std::string& unit) = 0;
  virtual void DestroyMRec(const std::string& unit) = 0;
  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool IsInterstitialReady(const std::string& unit) = 0;
  virtual void ShowInterstitial(const std::string& unit) = 0;
  virtual void LoadRewardedAd(const std::string& unit) = 0;
  virtual bool IsRewardedAdReady(const std::string& unit) = 0;
  virtual void ShowRewardedAd(const std::string& unit) = 0;

  static AdNetwork& Current();
  static void Set(std::unique_ptr<AdNetwork> network);
};
