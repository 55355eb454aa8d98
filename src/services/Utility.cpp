/*
 * Wraps two device queries, replacing an empty advertising id with "none".
 */
#include "src/services/Utility.h"

#include "engine/platform/Device.h"

bool Utility::CheckIsNetWork() { return engine::Device::IsNetworkReachable(); }

std::string Utility::GetAdvertisingID() {
  std::string id = engine::Device::AdvertisingId();
  return id.empty() ? "none" : id;
}
