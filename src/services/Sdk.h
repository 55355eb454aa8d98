#pragma once
// The SDKs the game reports to and earns through, each behind an interface so that a real
// SDK can replace the development one. The development layers write one JSON line per event
// into the data folder (analytics.jsonl, attribution.jsonl) and serve "test ads".
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Request, Loaded, Show, FailedShow, RewardReceived, Clicked };
enum class AdType { Banner, Interstitial, RewardedVideo };
enum class ErrorSeverity { Debug, Info, Warning, Error, Critical };

const char* ProgressionStatusName(ProgressionStatus s);
const char* AdActionName(AdAction a);
const char* AdTypeName(AdType t);
const char* ErrorSeverityName(ErrorSeverity s);

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void Initialize() = 0;
  virtual void EnableAdImpressionListener() = 0;
  // Up to three progression texts (empty = absent) and an optional score.
  virtual void Progression(ProgressionStatus status, const std::string& p1, const std::string& p2, const std::string& p3,
                           const int* score) = 0;
  virtual void Ad(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) = 0;
  virtual void Error(ErrorSeverity severity, const std::string& message) = 0;
  virtual void Design(const std::string& eventId) = 0;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void Start(const std::string& appToken, bool production, bool allowSuppressLogLevel, bool verbose,
                     bool sendInBackground) = 0;
  virtual void RequestTrackingAuthorization(std::function<void(int)> done) = 0;
  virtual void AdRevenue(const std::string& source, const std::string& payload) = 0;
  // The source id this SDK publishes for the ad-mediation SDK.
  virtual std::string MediationSourceId() const = 0;
};

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual void Initialize() = 0;
  virtual bool initialized() const = 0;
};

// The SDKs of this run. The defaults are the development layers writing into `dataDir`.
struct Sdks {
  static void Configure(const std::string& dataDir);
  static AnalyticsSdk& Analytics();
  static AttributionSdk& Attribution();
  static SocialSdk& Social();
  static void SetAnalytics(std::unique_ptr<AnalyticsSdk> s);
  static void SetAttribution(std::unique_ptr<AttributionSdk> s);
  static const std::string& dataDir();
};
