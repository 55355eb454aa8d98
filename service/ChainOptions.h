#pragma once
// Which chain the service settles on: none, the development chain it starts itself, or an
// endpoint it is given.
#include <cstdint>
#include <filesystem>
#include <string>

namespace nftservice::settle {

struct ChainOptions {
  enum class Mode { Off, Dev, External };
  Mode mode = Mode::Off;
  std::string url;  // External: the JSON-RPC endpoint (https, or http on loopback)
  uint64_t chainId = 1337;
  std::filesystem::path contractsFile;  // External: {"usdc": "0x…", "hippo": "0x…"}; else the recorded ones
  long long confirmations = 0;
  long long replaceMs = 20000;
};

}  // namespace nftservice::settle
