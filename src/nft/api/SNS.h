#pragma once
#include "src/core/MonoSingleton.h"

namespace NFT::API {

// The social operations: none yet.
class SNS : public Singleton<SNS> {
 private:
  friend class Singleton<SNS>;
  SNS() = default;
};

}  // namespace NFT::API
