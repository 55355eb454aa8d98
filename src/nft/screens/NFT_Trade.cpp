/*
 * Shows the VXT balance and its USDC rate, works out what the typed amount gives and sends the
 * exchange. Refresh starts two requests and each reply lowers _lock by one, so the preview, the
 * MAX button and the exchange stay idle until both have answered. The replies leave the balance
 * and the rate as the service's own text in _blance and _rate, which Update and the buttons read.
 * A successful exchange announces Change::Money, and this screen listens for that same change, so
 * it loads its figures again.
 */
#include "src/nft/screens/NFT_Trade.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Trade, NFTScreenBase) {
  fields.Add("FormInput", &NFT_Trade::FormInput);
  fields.Add("FormBlanceText", &NFT_Trade::FormBlanceText);
  fields.Add("BNBText", &NFT_Trade::BNBText);
  fields.Add("RateText", &NFT_Trade::RateText);
  fields.Add("MaxBtn", &NFT_Trade::MaxBtn);
  fields.Add("TradeBtn", &NFT_Trade::TradeBtn);
  fields.Add("CloseBtn", &NFT_Trade::CloseBtn);
}

std::optional<std::string> NFT_Trade::BalanceLine(const std::string& balance) {
  auto b = Format::ParseDouble(balance);
  // The bound lies just under 2^63 (about 9.22e18), beyond which the cast to int64_t has no
  // defined result. The cast cuts the fraction toward zero.
  if (!b || std::fabs(*b) >= 9.2e18) return std::nullopt;
  return "Balance:" + std::to_string(static_cast<int64_t>(*b));
}

std::optional<std::string> NFT_Trade::RateLine(const std::string& rate) {
  auto r = Format::ParseFloat(rate);
  // Zero has to be refused because the next line divides by the rate: 0.5 gives 1 / 0.5, so "1USDC
  // = 2VXT".
  if (!r || *r <= 0) return std::nullopt;
  return "1USDC = " + Format::General(1.0f / *r) + "VXT";
}

std::string NFT_Trade::Gives(const std::string& amount, const std::string& rate) {
  auto a = Format::ParseDouble(amount);
  auto r = Format::ParseDouble(rate);
  if (!a || !r) return "0.00";
  return Format::General(*a * *r);
}

void NFT_Trade::WireButtons() {
  OnChange(Change::Money, [this](const std::string&) { Refresh(); });
  Wire(MaxBtn, [this] { OnMaxBtn(); });
  Wire(TradeBtn, [this] { OnTradeBtn(); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_Trade::Refresh() {
  parts::SetText(FormBlanceText, "0");
  parts::SetText(RateText, "Exchange Rate Loading...");
  // One count for each request below, set before either goes out. The callbacks lower it for a
  // failed reply too, so a refusal does not keep the screen locked.
  _lock = 2;
  engine::Ref<NFT_Trade> self(this);
  API::Withdraw::Instance().Withdraw_AssetsBalance(
      [self](std::optional<API::Withdraw::WithdrawAssetsBalanceResult> r) {
        NFT_Trade* me = self.get();
        if (!me) return;
        --me->_lock;
        if (!r || !r->success || !r->data) return;
        for (const auto& entry : *r->data) {
          if (entry.assetsType != "VXT") continue;
          // The full text is kept for the MAX button: a balance of "17.9" fills the input with
          // "17.9" although the label shows 17.
          me->_blance = entry.balance;
          if (auto line = BalanceLine(entry.balance))
            parts::SetText(me->FormBlanceText, *line);
          else
            engine::Log::Error("VXT balance is not a number: " + entry.balance);
          return;
        }
      },
      this);
  API::Withdraw::Instance().Withdraw_AssetsExchangeRate(
      "VXT", "USDC",
      [self](std::optional<API::Withdraw::WithdrawAssetsExchangeRateResult> r) {
        NFT_Trade* me = self.get();
        if (!me) return;
        --me->_lock;
        if (!r || !r->success || !r->data) return;
        auto line = RateLine(*r->data);
        if (!line) {
          engine::Log::Error("exchange rate is not a positive number: " + *r->data);
          return;
        }
        // Stored only after RateLine accepted it, so a non-empty _rate has parsed as a positive
        // number. A failed reload leaves the earlier rate in place.
        me->_rate = *r->data;
        parts::SetText(me->RateText, *line);
      },
      this);
}

void NFT_Trade::Update() {
  // The preview is worked out each frame, so it follows a new rate as well as a new amount without
  // listening to the input.
  if (_lock > 0) return;
  const engine::InputField* input = FormInput.get();
  parts::SetText(BNBText, Gives(input ? input->text() : std::string(), _rate));
}

void NFT_Trade::OnMaxBtn() {
  if (_lock > 0) return;
  if (engine::InputField* input = FormInput.get()) input->SetText(_blance);
}

void NFT_Trade::OnTradeBtn() {
  if (_lock > 0 || _rate.empty() || _exchanging) return;
  _exchanging = true;
  std::string amount = FormInput ? FormInput->text() : std::string();
  engine::Ref<NFT_Trade> self(this);
  API::Withdraw::Instance().Withdraw_AssetsExchange(
      "VXT", amount, "USDC",
      [self](std::optional<API::Withdraw::WithdrawAssetsExchangeResult> r) {
        NFT_Trade* me = self.get();
        if (!me) return;
        // Cleared for every outcome, a missing reply included, so that the player can try again.
        me->_exchanging = false;
        if (!r) return;
        NFT_QuestionMarkTips::ShowTips("", r->success ? std::string("Exchange Success") : r->msg, true);
        if (r->success) Changes::Tell(Change::Money);
      },
      this);
}

void NFT_Trade::Close() {
  // Taken out and cleared first, so a second Close finds no callback to run; the local copy then
  // runs after the base has closed the screen.
  std::function<void()> done = std::move(OnClose);
  OnClose = nullptr;
  NFTScreenBase::Close();
  if (done) done();
}

}  // namespace NFT
