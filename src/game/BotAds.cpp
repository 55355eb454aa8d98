// The bot in front of a full-screen test ad: it waits for the display, and for a rewarded ad
// whose answer pays, for the end of the countdown, before it taps the close button, as a
// person would. Headless runs answer on their own in the same way; the tap only comes first.
#include "engine/ui/UISystem.h"
#include "src/game/Bot.h"
#include "src/services/TestAdNetwork.h"

void Bot::WatchAds() {
  auto* net = dynamic_cast<TestAdNetwork*>(&AdNetwork::Current());
  if (!net || !net->showingDisplayed() || m_fingerDown) return;
  TestAdAnswer answer = net->settings.answer;
  bool waitsForReward = answer == TestAdAnswer::Auto || answer == TestAdAnswer::Reward;
  if (net->showingRewarded() && waitsForReward && net->rewardLeft() > 0) return;
  if (engine::GameObject* close = engine::UISystem::FindByPath(kAdClosePath)) TapObject(close);
}
