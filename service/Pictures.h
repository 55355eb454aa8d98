#pragma once
// Pictures the service draws itself (PNG bytes): hippos from their layer codes
// (service/HippoLayers.h), avatars by number, potions.
#include <string>
#include <string_view>

namespace nftservice {

// The layers of `code` stacked as the game's card stacks them; empty for a code that is not one.
std::string DrawHippoPng(std::string_view code);
std::string DrawAvatarPng(int number);
std::string DrawPotionPng(bool stamina);
std::string DrawCoinPng(bool vxt);
std::string DrawNativeCoinPng();  // the chain's own coin: a diamond on a slate coin
constexpr int kAvatarCount = 8;

}  // namespace nftservice
