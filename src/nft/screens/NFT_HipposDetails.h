#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "src/nft/api/NFTS.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace NFT {

class NFT_HipposImage;

// One hippo at a time, with arrows through the list: picture, token, level, earning range,
// health left and stamina as bars, buttons to use it, restore it and get more hippos.
class NFT_HipposDetails : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_HipposDetails)
 public:
  static constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

  engine::Ref<NFT_HipposImage> Image;
  std::vector<engine::Ref<engine::Text>> TokenTexts, LevelTexts, EfficiencyTexts, HealthText, StaminaTexts;
  std::vector<engine::Ref<engine::Image>> HealthBars, StaminaBars, LevelBars;
  std::vector<engine::Ref<engine::Button>> UpBtns, HealthBtns, StaminaBtns;
  engine::Ref<engine::Button> UseBtn, GainMoreBtn, CloseBtn;
  engine::Ref<engine::GameObject> AdvTag;
  // The template's arrow buttons, bound to OnLeftBtn and OnRightBtn.
  engine::Ref<engine::Button> LeftBtn, RightBtn;

  void SetDatas(int index, const std::vector<API::NFTS::NFTSData>& datas, const std::string& usedid);
  void RefreshInfo();
  void OnLeftBtn();
  void OnRightBtn();
  void OnUseBtn();
  void OnGainMoreBtn();

  int curIndex() const { return _curIndex; }
  const std::string& usedid() const { return _usedid; }

  // The health bars' fill: life left of `healthDays` since the start (healthStart, else
  // createTime); full when neither is given, empty for a hippo without life.
  static float HealthFill(int64_t healthDays, int64_t healthStart, int64_t createTime, int64_t nowMs);

 protected:
  void WireButtons() override;

 private:
  API::NFTS::NFTSData* Current();

  std::vector<API::NFTS::NFTSData> _datas;
  int _curIndex = 0;
  std::string _usedid;
  bool _lock = false;
  int _staminaAsk = 0;  // replies to an earlier redraw are dropped
};

}  // namespace NFT
