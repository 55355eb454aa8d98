// The JSON mapping of records: saved data, table rows and the NFT service's replies. Whatever
// reads writes back to text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/net/JsonMap.h"
#include "src/core/TableData.h"
#include "src/core/User.h"
#include "src/nft/api/Result.h"
#include "src/nft/api/Shop.h"
#include "src/nft/api/Wallet.h"

namespace {

template <class T>
void RoundTrip(std::string_view text) {
  auto first = engine::JsonMap::Read<T>(text);
  if (!first) return;
  std::string written = engine::JsonMap::Write(*first);
  auto second = engine::JsonMap::Read<T>(written);
  if (!second || engine::JsonMap::Write(*second) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip<GameData>(text);
  RoundTrip<TableList<LevelTable>>(text);
  RoundTrip<NFT::ServiceResult<NFT::API::Wallet::WalletLoginData>>(text);
  RoundTrip<NFT::ServiceResult<std::vector<NFT::API::Shop::ProductData>>>(text);
  return 0;
}
