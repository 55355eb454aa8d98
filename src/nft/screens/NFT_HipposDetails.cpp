/*
 * Shows one hippo out of a copied list and lets the player step through it. SetDatas must supply
 * the list, the index and the id in use; after that each arrow tap or successful change of the
 * hippo in use goes through RefreshInfo, which redraws everything from Current. Stamina arrives
 * later from a separate request, and _lock holds back the arrows and actions while a change of
 * hippo is being sent.
 */
#include "src/nft/screens/NFT_HipposDetails.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Game.h"
#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/NFT_BuyStamina.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/NFT_HipposImage.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_Renew.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_HipposDetails, NFTScreenBase) {
  fields.Add("Image", &NFT_HipposDetails::Image);
  fields.Add("TokenTexts", &NFT_HipposDetails::TokenTexts);
  fields.Add("LevelTexts", &NFT_HipposDetails::LevelTexts);
  fields.Add("EfficiencyTexts", &NFT_HipposDetails::EfficiencyTexts);
  fields.Add("HealthText", &NFT_HipposDetails::HealthText);
  fields.Add("StaminaTexts", &NFT_HipposDetails::StaminaTexts);
  fields.Add("HealthBars", &NFT_HipposDetails::HealthBars);
  fields.Add("StaminaBars", &NFT_HipposDetails::StaminaBars);
  fields.Add("LevelBars", &NFT_HipposDetails::LevelBars);
  fields.Add("UpBtns", &NFT_HipposDetails::UpBtns);
  fields.Add("HealthBtns", &NFT_HipposDetails::HealthBtns);
  fields.Add("StaminaBtns", &NFT_HipposDetails::StaminaBtns);
  fields.Add("UseBtn", &NFT_HipposDetails::UseBtn);
  fields.Add("GainMoreBtn", &NFT_HipposDetails::GainMoreBtn);
  fields.Add("CloseBtn", &NFT_HipposDetails::CloseBtn);
  fields.Add("AdvTag", &NFT_HipposDetails::AdvTag);
  fields.Add("LeftBtn", &NFT_HipposDetails::LeftBtn);
  fields.Add("RightBtn", &NFT_HipposDetails::RightBtn);
}

namespace {

void Texts(const std::vector<engine::Ref<engine::Text>>& list, const std::string& s) {
  for (const auto& t : list)
    if (engine::Text* text = t.get()) text->SetText(s);
}
void Fills(const std::vector<engine::Ref<engine::Image>>& list, float v) {
  for (const auto& i : list)
    if (engine::Image* image = i.get()) image->SetFillAmount(v);
}

}  // namespace

void NFT_HipposDetails::WireButtons() {
  Wire(UseBtn, [this] { OnUseBtn(); });
  Wire(GainMoreBtn, [this] { OnGainMoreBtn(); });
  Wire(CloseBtn, [this] { Close(); });
  Wire(LeftBtn, [this] { OnLeftBtn(); });
  Wire(RightBtn, [this] { OnRightBtn(); });
  for (const auto& b : UpBtns) Wire(b, [] { NFT_QuestionMarkTips::ShowTips("TIPS", "coming soon...", false); });
  for (const auto& b : HealthBtns) Wire(b, [] { NFTScreenBase::Open<NFT_Renew>(); });
  for (const auto& b : StaminaBtns) Wire(b, [] { NFTScreenBase::Open<NFT_BuyStamina>(); });
}

// The start is tested before the life, so a hippo with no known start shows a full bar even at 0
// days. Otherwise the fill is the share of days left: 10 days of life begun 4 days ago give (10 -
// 4) / 10 = 0.6. The clamp keeps an expired hippo at 0 and a start in the future at 1.
float NFT_HipposDetails::HealthFill(int64_t healthDays, int64_t healthStart, int64_t createTime, int64_t nowMs) {
  int64_t start = healthStart != -1 ? healthStart : createTime;
  if (start == -1) return 1.0f;
  if (healthDays <= 0) return 0.0f;
  double elapsedDays = static_cast<double>(nowMs - start) / static_cast<double>(kDayMs);
  double fill = (static_cast<double>(healthDays) - elapsedDays) / static_cast<double>(healthDays);
  return static_cast<float>(std::clamp(fill, 0.0, 1.0));
}

// Gives null for an empty list or an index out of range, so callers must test it. The pointer
// refers into _datas and is valid only until SetDatas replaces the list.
API::NFTS::NFTSData* NFT_HipposDetails::Current() {
  if (_curIndex < 0 || static_cast<size_t>(_curIndex) >= _datas.size()) return nullptr;
  return &_datas[static_cast<size_t>(_curIndex)];
}

void NFT_HipposDetails::SetDatas(int index, const std::vector<API::NFTS::NFTSData>& datas, const std::string& usedid) {
  _curIndex = index;
  _datas = datas;
  _usedid = usedid;
  RefreshInfo();
}

void NFT_HipposDetails::RefreshInfo() {
  API::NFTS::NFTSData* h = Current();
  if (!h) return;
  if (NFT_HipposImage* image = Image.get()) image->SetData(*h);
  // The hippo already in use gets no use button.
  if (engine::Button* b = UseBtn.get()) b->gameObject().SetActive(h->ID() != _usedid);
  if (engine::GameObject* tag = AdvTag.get()) tag->SetActive(h->type != 0);
  Texts(TokenTexts, h->IDName());
  Texts(LevelTexts, "LV." + std::to_string(h->level));

  const auto& props = h->HipposProperties();
  const API::NFTS::HipposProperties* p = props ? &*props : nullptr;
  Texts(EfficiencyTexts, EfficiencyRange(p));
  Texts(HealthText, p ? std::to_string(p->health) : "?");
  Texts(StaminaTexts, p ? std::to_string(p->stamina) : "?");

  // The bars stay empty until the stamina reply arrives, so the previous hippo's level is not
  // shown for this one.
  Fills(StaminaBars, 0);
  // The hippo's own stamina counts as the full amount and the reply as what is left: 30 of 120
  // fills a quarter.
  int64_t full = p ? p->stamina : 0;
  // Each redraw takes a new number and a reply must still match it. After two quick arrow taps the
  // first reply carries the older number and is ignored, whichever order they arrive in.
  int ask = ++_staminaAsk;
  engine::Ref<NFT_HipposDetails> self(this);
  API::Game::Instance().Game_Stamina([self, ask, full](std::optional<API::Game::GameStaminaResult> r) {
    NFT_HipposDetails* me = self.get();
    if (!me || ask != me->_staminaAsk || !r || !r->success || !r->data) return;
    Fills(me->StaminaBars, full > 0 ? static_cast<float>(*r->data) / static_cast<float>(full) : 0.0f);
  });

  // Without properties the life counts as 0 and the start falls back to createTime, so the bar is
  // empty unless that is -1 too, which makes it full.
  Fills(HealthBars, HealthFill(p ? p->health : 0, p ? p->healthStart : -1, h->createTime, Utility::MillisecondNow()));
}

void NFT_HipposDetails::OnLeftBtn() {
  if (_lock) return;
  _curIndex = std::max(0, _curIndex - 1);
  RefreshInfo();
}

void NFT_HipposDetails::OnRightBtn() {
  if (_lock) return;
  // At the last hippo the index stays put. An empty list gives -1 here, which the next line lifts
  // back to 0.
  _curIndex = std::min(static_cast<int>(_datas.size()) - 1, _curIndex + 1);
  if (_curIndex < 0) _curIndex = 0;
  RefreshInfo();
}

void NFT_HipposDetails::OnUseBtn() {
  API::NFTS::NFTSData* h = Current();
  if (_lock || !h) return;
  _lock = true;
  std::string id = h->ID();
  engine::Ref<NFT_HipposDetails> self(this);
  API::Game::Instance().Game_SetUsingHippo(id, [self, id](std::optional<API::Game::GameSetUsingHippoResult> r) {
    NFT_HipposDetails* me = self.get();
    if (!me) return;
    // Released before the result is checked, so a failed request leaves the buttons usable.
    me->_lock = false;
    if (!r || !r->success) return;
    // The new id has to be stored before the redraw, because RefreshInfo compares against it to
    // hide the use button.
    me->_usedid = id;
    me->RefreshInfo();
    Changes::Tell(Change::HippoInUse, id);
  });
}

void NFT_HipposDetails::OnGainMoreBtn() {
  API::NFTS::NFTSData* h = Current();
  if (_lock || !h) return;
  // For a hippo of type 0 the tap does nothing.
  if (h->type != 0) engine::Device::OpenURL(NFTConfig::Instance().discord);
}

}  // namespace NFT
