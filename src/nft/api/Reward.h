#pragma once
#include <string>

#include "src/core/MonoSingleton.h"

namespace NFT::API {

// Only the address of the reward records; no operation uses it.
class Reward : public Singleton<Reward> {
 public:
  static std::string Game_RemoveAds_URL();

 private:
  friend class Singleton<Reward>;
  Reward() = default;
};

}  // namespace NFT::API
