#pragma once
#include <string>
#include <vector>

#include "engine/net/JsonMap.h"

namespace NFT {

// The tip texts, read once from the text resource "NFT_Tips"; empty when it cannot be read.
class NFTTips {
 public:
  struct Tips {
    int id = 0;
    std::string titel;
    std::string context;
    static void Map(engine::JsonMapper<Tips>& m);
  };
  std::vector<Tips> TipsList;
  static void Map(engine::JsonMapper<NFTTips>& m);

  static const NFTTips& Instance();
  const Tips* Find(int id) const;
  static constexpr const char* kResource = "NFT_Tips";
};

// The guide list, read once from "GUIDEFLOWConfig/GuideFlowConfig".
class GuideFlowConfig {
 public:
  struct GFData {
    std::string name;
    std::string icon;  // picture name under GUIDEFLOWConfig/
    std::string url;
    static void Map(engine::JsonMapper<GFData>& m);
  };
  std::vector<GFData> GameList;
  static void Map(engine::JsonMapper<GuideFlowConfig>& m);

  static const GuideFlowConfig& Instance();
  static constexpr const char* kResource = "GUIDEFLOWConfig/GuideFlowConfig";
};

}  // namespace NFT
