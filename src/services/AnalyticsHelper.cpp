/*
 * Passes the game's level, ad and error events on to the SDKs held by Sdks, and starts those SDKs.
 * Analytics and the social SDK start in Awake, attribution in Start with the token from the
 * project settings. Level events pack their data into up to three texts and an optional score,
 * placed differently for start, finish and fail.
 */
#include "src/services/AnalyticsHelper.h"

#include "engine/core/Log.h"
#include "src/core/Project.h"

ENGINE_REGISTER_COMPONENT(AnalyticsHelper, engine::Component) {}
ENGINE_REGISTER_COMPONENT(AttributionHelper, engine::Component) {}
ENGINE_REGISTER_COMPONENT(SocialSdkHelper, engine::Component) {}

const char* AnalyticsHelper::AdStateName(AdState s) {
  switch (s) {
    case AdState::None: return "None";
    case AdState::AdOk: return "AdOk";
    case AdState::AdNo: return "AdNo";
  }
  return "None";
}

void AnalyticsHelper::Awake() {
  if (!InitSingleton()) return;
  // No tracking prompt off iOS: start at once.
  init();
}

void AnalyticsHelper::init() {
  engine::Log::Info("analytics start");
  Sdks::Analytics().Initialize();
  Sdks::Analytics().EnableAdImpressionListener();
}

void AnalyticsHelper::LogLevelStart(int level) {
  // The SDK gets a pointer to the parameter, so it must read the score before this call returns.
  Sdks::Analytics().Progression(ProgressionStatus::Start, "1", "2", "", &level);
}

// Finishing level 7 with AdOk sends the texts "1", "AdOk" and "7" with a score of 1.
void AnalyticsHelper::LogLevelFinish(int level, AdState adState) {
  int score = 1;
  Sdks::Analytics().Progression(ProgressionStatus::Complete, "1", AdStateName(adState), std::to_string(level), &score);
}

void AnalyticsHelper::LogLevelFail(int level) {
  // The null pointer means the event carries no score.
  Sdks::Analytics().Progression(ProgressionStatus::Fail, "1", "2", std::to_string(level), nullptr);
}

void AnalyticsHelper::LogAd(const std::string& sdkName, const std::string& adPlacement, AdType type, AdAction action) {
  engine::Log::Debug(sdkName + "  " + adPlacement + " " + AdTypeName(type) + "  " + AdActionName(action));
  Sdks::Analytics().Ad(action, type, sdkName, adPlacement);
}

void AnalyticsHelper::LogAnalyticsError(const std::string& value, ErrorSeverity severity) {
  engine::Log::Info(value + " " + ErrorSeverityName(severity));
  Sdks::Analytics().Error(severity, value);
}

void AnalyticsHelper::LogDesign(const std::string& eventId) { Sdks::Analytics().Design(eventId); }

void AttributionHelper::Start() { InitAttribution(Project::Instance().Setting.AttributionAppToken); }

void AttributionHelper::InitAttribution(const std::string& appToken) {
  AttributionSdk& sdk = Sdks::Attribution();
  sdk.Start(appToken, true, true, true, true);
  // The status is only logged; Start has already been called by then, whatever the player answers.
  sdk.RequestTrackingAuthorization(
      [](int status) { engine::Log::Info("requestTrackingAuthorization CallBack : " + std::to_string(status)); });
  engine::Log::Info("attribution start");
}

void SocialSdkHelper::Awake() {
  if (!InitSingleton()) return;
  Sdks::Social().Initialize();
}
