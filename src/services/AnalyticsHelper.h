#pragma once
#include <string>

#include "src/core/MonoSingleton.h"
#include "src/services/Sdk.h"

// Starts the analytics SDK and sends level progression, ad and error events.
class AnalyticsHelper : public MonoSingleton<AnalyticsHelper> {
  ENGINE_COMPONENT(AnalyticsHelper)
 public:
  enum class AdState { None = 0, AdOk = 1, AdNo = 2 };
  static const char* AdStateName(AdState s);

  void Awake() override;
  void init();

  void LogLevelStart(int level);
  void LogLevelFinish(int level, AdState adState);
  void LogLevelFail(int level);
  void LogAd(const std::string& sdkName, const std::string& adPlacement, AdType type, AdAction action);
  void LogAnalyticsError(const std::string& value, ErrorSeverity severity);
  void LogDesign(const std::string& eventId);
};

// Starts the attribution SDK; receives the ad revenue forwarded by the ad units.
class AttributionHelper : public MonoSingleton<AttributionHelper> {
  ENGINE_COMPONENT(AttributionHelper)
 public:
  void Start() override;
  void InitAttribution(const std::string& appToken);
};

// Starts the social SDK and does nothing else.
class SocialSdkHelper : public MonoSingleton<SocialSdkHelper> {
  ENGINE_COMPONENT(SocialSdkHelper)
 public:
  void Awake() override;
};
