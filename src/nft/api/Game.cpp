/*
 * Pairs each game call with an address under the configured root and sends it with Auth::Token.
 * The hippo in use and the stamina are fetched by GET; the other four calls are POSTs. Callback
 * and host go straight through to the request functions, so nothing here waits for an answer or
 * looks at it.
 */
#include "src/nft/api/Game.h"

#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"
#include "src/nft/api/Reward.h"

namespace NFT::API {

std::string Game::Game_GetUsingHippo_URL() { return NFTConfig::RootUrl() + "game:getUsingHippo"; }
std::string Game::Game_SetUsingHippo_URL() { return NFTConfig::RootUrl() + "game:setUsingHippo"; }
std::string Game::Game_EarnedCalculation_URL() { return NFTConfig::RootUrl() + "game:earnedCalculation"; }
std::string Game::Game_Stamina_URL() { return NFTConfig::RootUrl() + "game:stamina"; }
std::string Game::Game_RemoveAds_URL() { return NFTConfig::RootUrl() + "game:removeAds"; }
std::string Game::Game_BuyRemoveAds_URL() { return NFTConfig::RootUrl() + "game:buyRemoveAds"; }
// A member of Reward, not of Game: the method name is the same as two lines up, but the address is
// the one for reward records.
std::string Reward::Game_RemoveAds_URL() { return NFTConfig::RootUrl() + "game:rewardRecords"; }

void Game::Game_GetUsingHippo(ResultCallback<GameGetUsingHippoResult> callback, engine::Component* host) {
  Get<GameGetUsingHippoResult>(Game_GetUsingHippo_URL(), {}, Auth::Token, host, std::move(callback));
}

void Game::Game_SetUsingHippo(const std::string& hippo, ResultCallback<GameSetUsingHippoResult> callback,
                              engine::Component* host) {
  // The only call here that sends a field: the given ID travels as "hippo", without a check for an
  // empty string.
  Post<GameSetUsingHippoResult>(Game_SetUsingHippo_URL(), {{"hippo", hippo}}, Auth::Token, host, std::move(callback));
}

void Game::Game_EarnedCalculation(ResultCallback<GameEarnedCalculationResult> callback, engine::Component* host) {
  // Posts an empty field list, so no level or amount goes along with the request.
  Post<GameEarnedCalculationResult>(Game_EarnedCalculation_URL(), {}, Auth::Token, host, std::move(callback));
}

void Game::Game_Stamina(ResultCallback<GameStaminaResult> callback, engine::Component* host) {
  Get<GameStaminaResult>(Game_Stamina_URL(), {}, Auth::Token, host, std::move(callback));
}

void Game::Game_RemoveAds(const std::string&, ResultCallback<GameRemoveAdsResult> callback, engine::Component* host) {
  Post<GameRemoveAdsResult>(Game_RemoveAds_URL(), {}, Auth::Token, host, std::move(callback));
}

void Game::Game_BuyRemoveAds(ResultCallback<GameBuyRemoveAdsResult> callback, engine::Component* host) {
  Post<GameBuyRemoveAdsResult>(Game_BuyRemoveAds_URL(), {}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
