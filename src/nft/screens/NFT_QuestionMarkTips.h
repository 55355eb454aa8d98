#pragma once
#include <string>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Text;
}

namespace NFT {

// The shared tip dialog: a title, a text and an optional button to the community.
class NFT_QuestionMarkTips : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_QuestionMarkTips)
 public:
  engine::Ref<engine::Text> TitelText;
  engine::Ref<engine::Text> ContextText;
  engine::Ref<engine::Button> FuncBtn;
  engine::Ref<engine::Button> CloseBtn;

  static NFT_QuestionMarkTips* ShowTips(const std::string& titel, const std::string& context, bool isBtn);
  // The entry of the tips table with that id; both texts empty when there is none.
  static NFT_QuestionMarkTips* ShowTips(int id, bool isBtn);

 protected:
  void WireButtons() override;

 private:
  void Fill(const std::string& titel, const std::string& context, bool isBtn);
};

}  // namespace NFT
