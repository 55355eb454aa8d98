#pragma once
// The animation switch the player, the girl and the follower share.
#include <string>
#include <string_view>

namespace engine {
class Animator;
}

enum class AniStart { Play, CrossFade };

// Switches `animator` to the state `aniName`, and remembers it in `lastAni`. Nothing happens
// when it is the state asked for last (unless `again`) or the clip playing now. A missing
// animator or clip is logged. Returns true when the animator was reached (not skipped as the
// last state, nor missing).
bool SetCharacterAni(engine::Animator* animator, std::string& lastAni, std::string_view aniName, bool again = false,
                     AniStart start = AniStart::Play);
