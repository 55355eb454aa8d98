#pragma once
#include "engine/platform/Platform.h"

namespace engine {

// Headless runs: no window, no sound device, a virtual clock that advances by the frame step.
class NullPlatform : public Platform {
 public:
  const char* name() const override { return "null"; }
  bool headless() const override { return true; }
  bool PumpEvents() override { return true; }
  void Present() override;
  bool Screenshot(const std::string& file) override;
  double Now() const override { return m_now; }
  void Sleep(double seconds) override { m_now += seconds; }
  void Advance(double seconds) { m_now += seconds; }
  int framesPresented() const { return m_frames; }

 private:
  double m_now = 0;
  int m_frames = 0;
};

}  // namespace engine
