/*
 * Hands each event text unchanged to the analytics helper's LogDesign.
 */
#include "src/nft/api/NFTLog.h"

#include "src/services/AnalyticsHelper.h"

namespace NFT {

void NFTLog::Log(const std::string& str) { AnalyticsHelper::Instance()->LogDesign(str); }

}  // namespace NFT
