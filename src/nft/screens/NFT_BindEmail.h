#pragma once
#include <functional>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace NFT {

// Binds an e-mail: a code is mailed by the service and typed back.
class NFT_BindEmail : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_BindEmail)
 public:
  engine::Ref<engine::InputField> EmailInput, CodeInput;
  engine::Ref<engine::Button> SendCodeBtn, BindBtn, CloseBtn;
  engine::Ref<engine::Text> TimingText, TitelText;
  std::function<void()> Complete;  // run when the screen closes

  static constexpr const char* kRefused = "Email or verification code does not exist";

  void Update() override;
  void Close() override;
  void OnSendCodeBtn();
  void OnBindBtn();
  bool binding() const { return _binding; }
  float left() const { return _left; }

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  bool _binding = false;
  float _left = 0;
};

}  // namespace NFT
