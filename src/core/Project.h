/*
 * Holds the settings records and the key tables that fill them from JSON. Each static Map pairs
 * keys with members, and Project's Map names the two nested records, so one read of Project covers
 * all three.
 */
#pragma once
#include <string>

#include "engine/net/JsonMap.h"

struct ProjectSetting {
  // Without a valid resource callers get this name, while the other strings here are empty.
  std::string GameName = "chaserun";
  std::string AttributionAppToken;
  std::string PackageName;
  std::string SocialAppId;
  std::string AnalyticsGameKey;
  std::string AnalyticsSecretKey;
  std::string AdNetworkAppId;
  std::string EngineServiceId;
  // Keys are separate literals: renaming a member leaves the JSON format alone, and a new member
  // needs its own pair here to be filled.
  static void Map(engine::JsonMapper<ProjectSetting>& m) {
    m("GameName", &ProjectSetting::GameName)("AttributionAppToken", &ProjectSetting::AttributionAppToken)(
        "PackageName", &ProjectSetting::PackageName)("SocialAppId", &ProjectSetting::SocialAppId)(
        "AnalyticsGameKey", &ProjectSetting::AnalyticsGameKey)("AnalyticsSecretKey", &ProjectSetting::AnalyticsSecretKey)(
        "AdNetworkAppId", &ProjectSetting::AdNetworkAppId)("EngineServiceId", &ProjectSetting::EngineServiceId);
  }
};

struct AdSdkAbout {
  bool QualityServiceEnabled = false;
  std::string AdSdkKey;
  bool ConsentFlowEnabled = false;
  std::string ConsentFlowPrivacyPolicyUrl;
  std::string ConsentFlowTermsOfServiceUrl;
  std::string InterstitialAdUnitId;
  std::string RewardedAdUnitId;
  std::string BannerAdUnitId;
  std::string MRecAdUnitId;
  std::string RewardedInterstitialAdUnitId;
  static void Map(engine::JsonMapper<AdSdkAbout>& m) {
    m("QualityServiceEnabled", &AdSdkAbout::QualityServiceEnabled)("AdSdkKey", &AdSdkAbout::AdSdkKey)(
        "ConsentFlowEnabled", &AdSdkAbout::ConsentFlowEnabled)("ConsentFlowPrivacyPolicyUrl",
                                                               &AdSdkAbout::ConsentFlowPrivacyPolicyUrl)(
        "ConsentFlowTermsOfServiceUrl", &AdSdkAbout::ConsentFlowTermsOfServiceUrl)(
        "InterstitialAdUnitId", &AdSdkAbout::InterstitialAdUnitId)("RewardedAdUnitId", &AdSdkAbout::RewardedAdUnitId)(
        "BannerAdUnitId", &AdSdkAbout::BannerAdUnitId)("MRecAdUnitId", &AdSdkAbout::MRecAdUnitId)(
        "RewardedInterstitialAdUnitId", &AdSdkAbout::RewardedInterstitialAdUnitId);
  }
};

// The project settings record from the text resource "Project"; read again whenever the
// resource is loaded anew (other content roots).
struct Project {
  ProjectSetting Setting;
  ::AdSdkAbout AdSdkAbout;
  // Within Project, AdSdkAbout names the member, which is why its type is written with a leading
  // :: above.
  static void Map(engine::JsonMapper<Project>& m) { m("Setting", &Project::Setting)("AdSdkAbout", &Project::AdSdkAbout); }
  // The reference is to a static record, either the parsed one or the defaults. A later call that
  // finds new text overwrites the parsed one in place, so copy any string that must keep its
  // value.
  static const Project& Instance();
};

// The same layout as a plain value record; read by no code.
using ProjectSaveStruct = Project;
