#pragma once
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

namespace NFT {

// Exchanges VXT for USDC at the service's rate: the balance, the rate, what the typed amount
// gives, a MAX button and the exchange itself. Usable once both start-up replies are in.
class NFT_Trade : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Trade)
 public:
  engine::Ref<engine::InputField> FormInput;
  engine::Ref<engine::Text> FormBlanceText, BNBText, RateText;
  engine::Ref<engine::Button> MaxBtn, TradeBtn, CloseBtn;
  std::function<void()> OnClose;

  void Update() override;
  void Close() override;
  void OnMaxBtn();
  void OnTradeBtn();

  int lock() const { return _lock; }
  const std::string& rate() const { return _rate; }

  // "Balance:17" for "17.9"; none for a text that is not a number.
  static std::optional<std::string> BalanceLine(const std::string& balance);
  // "1USDC = 4VXT" for "0.25"; none for a text that is not a positive number.
  static std::optional<std::string> RateLine(const std::string& rate);
  // What `amount` VXT give at `rate`, or "0.00" when either is not a number.
  static std::string Gives(const std::string& amount, const std::string& rate);

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  int _lock = 0;
  bool _exchanging = false;  // from the tap until the reply
  std::string _rate;
  std::string _blance;
};

}  // namespace NFT
