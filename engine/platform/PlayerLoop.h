#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

struct PlayerOptions {
  std::string startScene = "Scenes/Init";
  float dt = 1.0f / 60.0f;                            // frame step of headless runs
  int frames = -1;                                    // stop after this many frames (-1: no limit)
  double seconds = -1;                                // or after this much game time
  std::vector<std::pair<double, std::string>> dumps;  // scene dumps at game times
  std::string script;                                 // timed input file
  std::string record;                                 // write the session (seed, frame steps, inputs) to this script file
  std::string screenshot;                             // picture of the frame at screenshotAt
  double screenshotAt = 0;
};

// Boots the start scene and steps frames until a limit, the window closing, or an error.
// Returns the process exit code.
int RunPlayer(const PlayerOptions& options, Platform& platform);

}  // namespace engine
