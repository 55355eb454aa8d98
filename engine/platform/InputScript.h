#pragma once
#include <string>
#include <vector>

namespace engine {

// Timed inputs from a JSON list: {"at":1.0,"pointer":"down","x":270,"y":300},
// {"at":1.2,"pointer":"up"}, {"at":2,"key":"left","down":true}, {"at":3,"tap":"MainUI/..."}.
class InputScript {
 public:
  struct Step {
    double at = 0;
    enum Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Tap } kind = PointerDown;
    float x = 0, y = 0;
    int key = 0;
    std::string path;  // for taps: a UI object's path under the UI root
  };

  // False with `error` set for a malformed script.
  bool Parse(const std::string& json, std::string* error);
  bool LoadFile(const std::string& file, std::string* error);
  // Queues every step due by game time `now`; taps go to the tap handler.
  void Feed(double now);
  bool finished() const { return m_next >= m_steps.size(); }

  // Taps need the UI; the UI module installs the handler that finds the object and presses it.
  using TapHandler = bool (*)(const std::string& path, float lastX, float lastY);
  static void SetTapHandler(TapHandler h);

 private:
  std::vector<Step> m_steps;
  size_t m_next = 0;
  float m_lastX = 0, m_lastY = 0;
};

}  // namespace engine
