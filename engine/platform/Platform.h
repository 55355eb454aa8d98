#pragma once
#include <string>

namespace engine {

// What the engine needs of the machine it runs on. The null platform (headless) and the SDL
// platform (desktop window, OpenGL, sound) implement it.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual const char* name() const = 0;
  virtual bool headless() const = 0;
  // Reads window and input events into Input; false once the user closed the window.
  virtual bool PumpEvents() = 0;
  // Shows the frame just stepped.
  virtual void Present() = 0;
  // Writes the last presented frame as a PNG; false when there is no picture to write.
  virtual bool Screenshot(const std::string& file) = 0;
  // Seconds of real time since some fixed point.
  virtual double Now() const = 0;
  // Waits, in a windowed run, to hold the target frame rate.
  virtual void Sleep(double seconds) = 0;
};

}  // namespace engine
