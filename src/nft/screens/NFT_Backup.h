#pragma once
#include <string>
#include <vector>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Text;
}

namespace NFT {

// The recovery phrase again, one label per word.
class NFT_Backup : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Backup)
 public:
  std::vector<engine::Ref<engine::Text>> Texts;
  engine::Ref<engine::Button> CopyBtn;
  engine::Ref<engine::Button> CloseBtn;

  void OnCopyBtn();
  // The phrase split at every single space; an empty piece stays a piece.
  static std::vector<std::string> SplitWords(const std::string& words);

 protected:
  void WireButtons() override;
  void Refresh() override;
};

}  // namespace NFT
