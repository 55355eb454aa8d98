#pragma once
// Pictures the service draws itself (PNG bytes): hippos by id, avatars by number, potions.
#include <string>

namespace nftservice {

std::string DrawHippoPng(long long id);
std::string DrawAvatarPng(int number);
std::string DrawPotionPng(bool stamina);
std::string DrawCoinPng(bool vxt);
constexpr int kAvatarCount = 8;

}  // namespace nftservice
