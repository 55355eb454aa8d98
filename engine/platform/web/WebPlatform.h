#pragma once
#include <memory>
#include <string>

#include "engine/platform/Platform.h"

namespace engine {

// The browser: the page's canvas (the game's portrait picture letter-boxed into it, at the
// screen's own pixel density), WebGL 2 drawing through the desktop's renderer, mouse and touch
// as the one pointer, keys, Web Audio fed from the mixer, and the player's data folder kept in
// the browser's storage. Present hands each frame to the browser and waits for the next
// animation frame, so the browser drives the frame loop.
class WebPlatform : public Platform {
 public:
  ~WebPlatform() override;

  const char* name() const override { return "web"; }
  bool headless() const override { return false; }
  bool PumpEvents() override;
  void Present() override;
  bool Screenshot(const std::string& file) override;
  double Now() const override;
  void Sleep(double seconds) override;

 private:
  friend std::unique_ptr<Platform> CreateWebPlatform(int, int, std::string*);
  WebPlatform();
  struct Impl;
  std::unique_ptr<Impl> m;
};

// The game draws at width x height (0: chosen from the canvas, 720x1280 where the screen has
// the pixels for it, else 540x960). None, with the reason in `error`, without WebGL 2.
std::unique_ptr<Platform> CreateWebPlatform(int width = 0, int height = 0, std::string* error = nullptr);

// Where the browser build keeps the player's data (the browser's storage).
const char* WebDataFolder();

}  // namespace engine
