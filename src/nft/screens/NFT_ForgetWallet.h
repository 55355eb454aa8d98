#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Text;
}

namespace NFT {

// Asked before this device forgets its wallet (a log-out, or an import over it): says that the
// recovery phrase is the only way back and offers to show it; only a second, explicit yes on
// another button runs OnConfirmed.
class NFT_ForgetWallet : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_ForgetWallet)
 public:
  enum class Purpose { LogOut, Import };

  engine::Ref<engine::Text> TitleText, BodyText, ForgetText, SureText;
  engine::Ref<engine::Button> ShowPhraseBtn, ForgetBtn, SureBtn, CloseBtn;
  std::function<void()> OnConfirmed;

  // Opens the question for `purpose`; `confirmed` runs after the second yes, the dialog gone.
  static NFT_ForgetWallet* Ask(Purpose purpose, std::function<void()> confirmed);
  bool asking() const { return _sure; }  // the second question is up

  // What the dialog says for `purpose`, at the first question or at the second (`sure`).
  struct Wording {
    std::string_view title, body, forget, sure;
  };
  static Wording Says(Purpose purpose, bool sure);

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  void Fill();
  Purpose _purpose = Purpose::LogOut;
  bool _sure = false;
};

}  // namespace NFT
