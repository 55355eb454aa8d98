/*
 * Shows the wallet's recovery words in a row of labels and copies the whole phrase on request.
 * Both paths read the wallet record held by NFTServer and do nothing further when the record, its
 * data or the words are absent.
 */
#include "src/nft/screens/NFT_Backup.h"

#include "engine/ui/Text.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/NFT_CopyTips.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Backup, NFTScreenBase) {
  fields.Add("Texts", &NFT_Backup::Texts);
  fields.Add("CopyBtn", &NFT_Backup::CopyBtn);
  fields.Add("CloseBtn", &NFT_Backup::CloseBtn);
}

void NFT_Backup::WireButtons() {
  Wire(CopyBtn, [this] { OnCopyBtn(); });
  Wire(CloseBtn, [this] { Close(); });
}

std::vector<std::string> NFT_Backup::SplitWords(const std::string& words) {
  std::vector<std::string> out;
  size_t start = 0;
  // Each round moves start past the space just found, so the loop ends at the last piece. "a  b"
  // gives "a", "" and "b"; empty text gives one empty piece.
  for (;;) {
    size_t space = words.find(' ', start);
    out.push_back(words.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos) return out;
    start = space + 1;
  }
}

void NFT_Backup::Refresh() {
  // Clearing comes first, so labels show no old words when the record is absent or the phrase has
  // fewer words than there are labels.
  for (auto& t : Texts)
    if (engine::Text* label = t.get()) label->SetText("");
  const auto& record = NFTServer::Instance()->WalletData();
  if (!record || !record->data || !record->data->words) return;
  std::vector<std::string> pieces = SplitWords(*record->data->words);
  // Bounded by both lists: surplus words are not shown and surplus labels stay empty.
  for (size_t i = 0; i < pieces.size() && i < Texts.size(); ++i)
    if (engine::Text* label = Texts[i].get()) label->SetText(pieces[i]);
}

// Copies the phrase as stored, not the label texts, so it is complete even when there are fewer
// labels than words.
void NFT_Backup::OnCopyBtn() {
  const auto& record = NFTServer::Instance()->WalletData();
  if (!record || !record->data || !record->data->words) return;
  Utility::CopySecret(*record->data->words);
  NFT_CopyTips::ShowAt(CopyBtn);
}

}  // namespace NFT
