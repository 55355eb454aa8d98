/*
 * Serves headless runs: presenting only counts the frame, and a screenshot fails with a logged
 * error.
 */
#include "engine/platform/null/NullPlatform.h"

#include "engine/core/Log.h"

namespace engine {

void NullPlatform::Present() { ++m_frames; }

bool NullPlatform::Screenshot(const std::string& file) {
  Log::Error("no picture to write to " + file + ": a headless run draws nothing");
  return false;
}

}  // namespace engine
