/*
 * Guards clip changes with a remembered name, then plays the clip or cross-fades to it over 0.2
 * seconds.
 */
#include "src/characters/CharacterAni.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"

bool SetCharacterAni(engine::Animator* a, std::string& lastAni, std::string_view aniName, bool again, AniStart start) {
  if (!lastAni.empty() && lastAni == aniName && !again) return false;
  if (!a || a->currentClipName().empty()) {
    engine::Log::Error(" 请检查动作文件 " + std::string(aniName));
    return false;
  }
  if (a->currentClipName() != aniName) {
    if (start == AniStart::CrossFade)
      a->CrossFade(aniName, 0.2f);
    else
      a->Play(aniName);
    // Set only on a real switch: a clip that already plays leaves the old name here, yet the call
    // returns true.
    lastAni = aniName;
  }
  return true;
}
