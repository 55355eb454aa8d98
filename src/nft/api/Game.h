/*
 * Declares the game calls of the service, each as a static address function and a method that
 * sends the request. Answers arrive in the callback as a ServiceResult: a string for the two hippo
 * calls, a 64-bit integer for the rest.
 */
#pragma once
#include <cstdint>
#include <string>

#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"

namespace engine {
class Component;
}

namespace NFT::API {

// The hippo in use, its stamina, a level's earnings and ad removal.
class Game : public Singleton<Game> {
 public:
  using GameGetUsingHippoResult = ServiceResult<std::string>;  // the ID of the hippo in use
  using GameSetUsingHippoResult = ServiceResult<std::string>;
  using GameEarnedCalculationResult = ServiceResult<int64_t>;
  using GameStaminaResult = ServiceResult<int64_t>;
  using GameRemoveAdsResult = ServiceResult<int64_t>;
  using GameBuyRemoveAdsResult = ServiceResult<int64_t>;

  // The address functions need no instance and work out the string at each call, so a stored copy
  // would miss a later change of the test flag.
  static std::string Game_GetUsingHippo_URL();
  static std::string Game_SetUsingHippo_URL();
  static std::string Game_EarnedCalculation_URL();
  static std::string Game_Stamina_URL();
  static std::string Game_RemoveAds_URL();
  static std::string Game_BuyRemoveAds_URL();

  void Game_GetUsingHippo(ResultCallback<GameGetUsingHippoResult> callback, engine::Component* host = nullptr);
  void Game_SetUsingHippo(const std::string& hippo, ResultCallback<GameSetUsingHippoResult> callback,
                          engine::Component* host = nullptr);
  void Game_EarnedCalculation(ResultCallback<GameEarnedCalculationResult> callback, engine::Component* host = nullptr);
  void Game_Stamina(ResultCallback<GameStaminaResult> callback, engine::Component* host = nullptr);
  // The hippo argument is not sent.
  void Game_RemoveAds(const std::string& hippo, ResultCallback<GameRemoveAdsResult> callback,
                      engine::Component* host = nullptr);
  // Has no argument for a price or a hippo, and the request carries no fields.
  void Game_BuyRemoveAds(ResultCallback<GameBuyRemoveAdsResult> callback, engine::Component* host = nullptr);

 private:
  // Lets Singleton reach the private constructor.
  friend class Singleton<Game>;
  Game() = default;
};

}  // namespace NFT::API
