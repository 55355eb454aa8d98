#pragma once
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/Input.h"

namespace engine {

// Writes a session as an input script that replays it: the seed (and whether the session ran in
// a window), then for each frame every input queued before it, each at its game time, and the
// frame's time step, followed by the HTTP replies handed to the game in that frame (the path
// word, the status and the body, or the error; secrets replaced by stand-ins). One step a line,
// flushed each frame, so a run that ends badly still leaves its frames behind (the script
// reader takes such a recording without its closing bracket).
class InputRecorder : public Input::Observer {
 public:
  // False with `error` set when the file cannot be written.
  bool Open(const std::string& file, uint64_t seed, bool window, std::string* error);
  ~InputRecorder() override;
  // The game time the next inputs happen at (the frame about to be stepped).
  void SetTime(double now) { m_now = now; }
  void Frame(float dt);
  void Tap(const std::string& path);
  // Closes the list; false when anything could not be written.
  bool Close();

  void OnPointer(PointerPhase phase, float x, float y) override;
  void OnKey(Key k, bool down) override;
  void OnText(const std::string& utf8) override;

  // A reply's body with every secret in it replaced by a stand-in of the same shape: the values
  // of members named like token, words or key, and the data of a reply to a word naming a key.
  static std::string WithStandIns(const std::string& word, const std::string& body);

 private:
  void Line(const std::string& json);
  std::ofstream m_out;
  std::string m_file;
  double m_now = 0;
  bool m_first = true;
  bool m_observing = false;
};

}  // namespace engine
