#pragma once
#include <string>

struct Utility {
  // True unless the machine reports the network as unreachable (or --offline is set).
  static bool CheckIsNetWork();
  // "none" off Android.
  static std::string GetAdvertisingID();
};
