/*
 * Holds the SDKs of this run and supplies development versions that log to files instead of
 * contacting a service. Callers reach an SDK through Sdks, which reads one shared state object;
 * the analytics and attribution layers build a JSON object per event and append it to their own
 * file in the data folder. While the data folder is empty, nothing is written. Configure should
 * come before the SDKs are initialised, because it replaces them with fresh ones.
 */
#include "src/services/Sdk.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/core/Time.h"

const char* ProgressionStatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  // Reached only by a value outside the enum. The names above are written to the log, so renaming
  // one changes the output format.
  return "?";
}
const char* AdActionName(AdAction a) {
  switch (a) {
    case AdAction::Request: return "Request";
    case AdAction::Loaded: return "Loaded";
    case AdAction::Show: return "Show";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::RewardReceived: return "RewardReceived";
    case AdAction::Clicked: return "Clicked";
  }
  return "?";
}
const char* AdTypeName(AdType t) {
  switch (t) {
    case AdType::Banner: return "Banner";
    case AdType::Interstitial: return "Interstitial";
    case AdType::RewardedVideo: return "RewardedVideo";
  }
  return "?";
}
const char* ErrorSeverityName(ErrorSeverity s) {
  switch (s) {
    case ErrorSeverity::Debug: return "Debug";
    case ErrorSeverity::Info: return "Info";
    case ErrorSeverity::Warning: return "Warning";
    case ErrorSeverity::Error: return "Error";
    case ErrorSeverity::Critical: return "Critical";
  }
  return "?";
}

namespace {

using json = nlohmann::ordered_json;

// Appends one JSON object per line; the file is opened per line so that nothing is lost
// when the game stops abruptly.
class JsonLines {
 public:
  explicit JsonLines(std::string name) : m_name(std::move(name)) {}
  // Messages and other texts must be valid UTF-8, because dump() throws on anything else.
  void Write(json j) {
    const std::string& dir = Sdks::dataDir();
    // Before Configure has set a folder, events are discarded without a warning.
    if (dir.empty()) return;
    std::string path = (std::filesystem::path(dir) / m_name).string();
    FILE* f = engine::MakePrivateFolder(dir) ? engine::OpenPrivateFile(path, "a") : nullptr;
    if (!f) {
      // Reported once per JsonLines object, so a folder that cannot be written does not add an
      // error for every event.
      if (!m_warned) engine::Log::Error("cannot append to " + path);
      m_warned = true;
      return;
    }
    std::string line = j.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
  // ordered_json keeps insertion order, so the time and event name lead each line, followed by the
  // fields the caller adds.
  static json Base(const char* event) {
    json j;
    j["t"] = engine::Time::time;
    j["event"] = event;
    return j;
  }

 private:
  std::string m_name;
  bool m_warned = false;
};

// Initialize opens the gate that Send checks, and writes its own "init" line directly to the file.
class DevAnalytics : public AnalyticsSdk {
 public:
  void Initialize() override {
    m_ready = true;
    auto j = JsonLines::Base("init");
    m_out.Write(j);
  }
  void EnableAdImpressionListener() override {}
  // Empty texts and a null score leave their keys out instead of writing blanks. A start of level
  // 7 gives status "Start", progression01 "1", progression02 "2" and score 7, with no
  // progression03.
  void Progression(ProgressionStatus status, const std::string& p1, const std::string& p2, const std::string& p3,
                   const int* score) override {
    auto j = JsonLines::Base("progression");
    j["status"] = ProgressionStatusName(status);
    if (!p1.empty()) j["progression01"] = p1;
    if (!p2.empty()) j["progression02"] = p2;
    if (!p3.empty()) j["progression03"] = p3;
    if (score) j["score"] = *score;
    Send(std::move(j));
  }
  void Ad(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) override {
    auto j = JsonLines::Base("ad");
    j["action"] = AdActionName(action);
    j["type"] = AdTypeName(type);
    j["sdk"] = sdkName;
    j["placement"] = placement;
    Send(std::move(j));
  }
  void Error(ErrorSeverity severity, const std::string& message) override {
    auto j = JsonLines::Base("error");
    j["severity"] = ErrorSeverityName(severity);
    j["message"] = message;
    Send(std::move(j));
  }
  void Design(const std::string& eventId) override {
    auto j = JsonLines::Base("design");
    j["eventId"] = eventId;
    Send(std::move(j));
  }

 private:
  // Events before initialisation are dropped, as a real SDK would.
  void Send(json j) {
    if (m_ready) m_out.Write(std::move(j));
  }
  bool m_ready = false;
  JsonLines m_out{"analytics.jsonl"};
};

// Has no ready gate as DevAnalytics does: revenue reported before Start is written as well.
class DevAttribution : public AttributionSdk {
 public:
  void Start(const std::string& appToken, bool production, bool allowSuppress, bool verbose, bool background) override {
    auto j = JsonLines::Base("start");
    // The app token identifies the build, it is not a secret; still keep only its length.
    j["appTokenLength"] = appToken.size();
    j["environment"] = production ? "production" : "sandbox";
    j["allowSuppressLogLevel"] = allowSuppress;
    j["verbose"] = verbose;
    j["sendInBackground"] = background;
    m_out.Write(std::move(j));
  }
  void RequestTrackingAuthorization(std::function<void(int)> done) override {
    // Desktop has no tracking prompt: status 3 (authorised).
    if (done) done(3);
  }
  void AdRevenue(const std::string& source, const std::string& payload) override {
    auto j = JsonLines::Base("ad_revenue");
    j["source"] = source;
    j["payload"] = payload;
    m_out.Write(std::move(j));
  }
  std::string MediationSourceId() const override { return "zorva_sdk"; }

 private:
  JsonLines m_out{"attribution.jsonl"};
};

class DevSocial : public SocialSdk {
 public:
  void Initialize() override { m_init = true; }
  bool initialized() const override { return m_init; }

 private:
  bool m_init = false;
};

// The defaults are built along with the state, so the accessors have an object to return even
// before Configure.
struct SdkState {
  std::string dataDir;
  std::unique_ptr<AnalyticsSdk> analytics = std::make_unique<DevAnalytics>();
  std::unique_ptr<AttributionSdk> attribution = std::make_unique<DevAttribution>();
  std::unique_ptr<SocialSdk> social = std::make_unique<DevSocial>();
};
SdkState& S() {
  // Built on first use, so it can be reached during static initialisation in other source files.
  static SdkState s;
  return s;
}

}  // namespace

// Replaces the three SDKs, including any set through SetAnalytics or SetAttribution, so custom
// ones must be set afterwards. References obtained earlier dangle, and the new analytics layer
// drops events until it is initialised.
void Sdks::Configure(const std::string& dataDir) {
  S().dataDir = dataDir;
  S().analytics = std::make_unique<DevAnalytics>();
  S().attribution = std::make_unique<DevAttribution>();
  S().social = std::make_unique<DevSocial>();
}
// The reference is valid until Configure or SetAnalytics replaces the object, so fetch it again
// instead of storing it.
AnalyticsSdk& Sdks::Analytics() { return *S().analytics; }
AttributionSdk& Sdks::Attribution() { return *S().attribution; }
SocialSdk& Sdks::Social() { return *S().social; }
// Takes ownership and destroys the previous SDK. The pointer must not be null, because Analytics()
// dereferences it unchecked.
void Sdks::SetAnalytics(std::unique_ptr<AnalyticsSdk> s) { S().analytics = std::move(s); }
void Sdks::SetAttribution(std::unique_ptr<AttributionSdk> s) { S().attribution = std::move(s); }
const std::string& Sdks::dataDir() { return S().dataDir; }
