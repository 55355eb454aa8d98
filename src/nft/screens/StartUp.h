#pragma once
// The NFT layer's part in the game's start-up and level end: the screens that follow the
// service's replies. The game's boot calls these and hands in how to run its start-up again;
// the API below only sends requests and calls back.
#include <functional>

namespace NFT::start_up {

// The start-up check of the service and the saved wallet, with the opening screen and what
// follows it; calls back exactly once (false: the game runs without the NFT layer).
void Check(std::function<void(bool)> callback);
// After a won level: the earnings screen when logged in, else the callback at once.
void GameResult(std::function<void()> callback);

// At a level start: a kept wallet without a login (the start-up's login failed) logs in again,
// and a login past its `refreshTime` gets a new token ("wallet:refreshToken") before it expires.
// One request at a time; `done` gets whether a login is held (at once when nothing is sent; a
// call while one is out waits for that one's answer).
void KeepLoggedIn(std::function<void(bool)> done = {});
// No login, but a kept wallet that KeepLoggedIn would log in with.
bool CanLogInAgain();

// How the boot runs its start-up again (after a log-out); the function returns false when
// there is no start-up to run.
void SetRestart(std::function<bool()> restart);
// Runs the boot's restart; false (nothing done, one error line) when none is set or it could not run.
bool Restart();

}  // namespace NFT::start_up
