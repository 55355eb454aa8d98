#pragma once
#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/platform/gl/GlRenderer.h"

namespace engine {

// The desktop: a portrait window (resizable; the game's picture keeps its aspect with bars),
// OpenGL 3.3 drawing of each frame's draw list, mouse and keyboard input, and sound through
// the audio mixer. The game draws at the resolution given at creation, which Screen reports.
class SdlPlatform : public Platform {
 public:
  using FrameStats = GlRenderer::Stats;

  ~SdlPlatform() override;

  const char* name() const override { return "sdl"; }
  bool headless() const override { return false; }
  bool PumpEvents() override;
  void Present() override;
  bool Screenshot(const std::string& file) override;
  double Now() const override;
  void Sleep(double seconds) override;

  // What the last Present drew.
  FrameStats lastFrame() const;
  bool hasAudio() const;

 private:
  friend std::unique_ptr<Platform> CreateSdlPlatform(int, int, bool, std::string*);
  SdlPlatform();
  struct Impl;
  std::unique_ptr<Impl> m;
};

// Opens the window (kept hidden when `hidden`, for tests and screenshots) with a GL context.
// None, with the reason in `error`, when there is no display or no OpenGL 3.3.
std::unique_ptr<Platform> CreateSdlPlatform(int width = 540, int height = 960, bool hidden = false,
                                            std::string* error = nullptr);

}  // namespace engine
