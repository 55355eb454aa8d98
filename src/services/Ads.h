#pragma once
#include <functional>
#include <string>

#include "src/core/MonoSingleton.h"
#include "src/services/AdNetwork.h"
#include "src/services/Sdk.h"

enum class ADSdkDef { None = 0, Zorva = 1 };

// Starts the ad-mediation SDK and sets up the four units once it is ready.
class AdsHelper : public MonoSingleton<AdsHelper> {
  ENGINE_COMPONENT(AdsHelper)
 public:
  void Start() override;
  void InitZorva(const std::string& sdkKey);

 private:
  bool m_started = false;
};

class BannerAD : public MonoSingleton<BannerAD> {
  ENGINE_COMPONENT(BannerAD)
 public:
  void Init();
  void Show();
  void Hide();
  void Destroy();
};

class MrecAD : public MonoSingleton<MrecAD> {
  ENGINE_COMPONENT(MrecAD)
 public:
  void Init();
  void Show();
  void Hide();
  void Destroy();
};

class InterstitialAD : public MonoSingleton<InterstitialAD> {
  ENGINE_COMPONENT(InterstitialAD)
 public:
  void Init();
  void RefreshInterstitia();
  // `callBack` hears true when the ad was displayed; at most once per Show.
  void Show(std::function<void(bool)> callBack);
  void ClearState() { _callback = nullptr; }
  void Destroy() {}
  bool owesAnswer() const { return static_cast<bool>(_callback); }

 private:
  void GiveAnswer(bool value);
  std::function<void(bool)> _callback;
};

class RewardedVideoAD : public MonoSingleton<RewardedVideoAD> {
  ENGINE_COMPONENT(RewardedVideoAD)
 public:
  void Init();
  void RefreshRewardedVideo();
  // `callBack` hears true when the reward is earned; at most once per Show.
  void Show(std::function<void(bool)> callBack);
  void ClearState() { _callback = nullptr; }
  bool owesAnswer() const { return static_cast<bool>(_callback); }

 private:
  void GiveAnswer(bool value);
  std::function<void(bool)> _callback;
};

// The steps every unit shares.
struct AdReport {
  static void Event(AdType type, AdAction action);
  static void ForwardRevenue(const AdInfo& info);
};
