#pragma once
// What the screens read of the NFT client. Written against its named members; while one is not
// declared yet the fallback behaves as for a player who is not logged in to the NFT service.
#include <functional>
#include <utility>

#include "src/nft/api/NFTServer.h"

namespace screen_link {

template <class S = NFT::NFTServer>
bool HasLoginData(S* s) {
  if constexpr (requires { static_cast<bool>(s->LoginData()); }) {
    return static_cast<bool>(s->LoginData());
  } else if constexpr (requires { static_cast<bool>(s->loginData()); }) {
    return static_cast<bool>(s->loginData());
  } else if constexpr (requires { static_cast<bool>(s->LoginData); }) {
    return static_cast<bool>(s->LoginData);
  } else {
    (void)s;
    return false;
  }
}

// Runs `then` at once when not logged in, else after the NFT earnings screen closes.
template <class S = NFT::NFTServer>
void GameResult(S* s, std::function<void()> then) {
  if constexpr (requires { s->GameResult(std::move(then)); }) {
    s->GameResult(std::move(then));
  } else {
    (void)s;
    if (then) then();
  }
}

}  // namespace screen_link
