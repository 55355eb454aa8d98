#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine {

// Timed inputs from a JSON list: {"at":1.0,"pointer":"down","x":270,"y":300},
// {"at":1.2,"pointer":"up"}, {"at":2,"key":"left","down":true}, {"at":3,"tap":"MainUI/..."},
// {"at":4,"text":"abc"}. A recorded session also has {"at":0,"seed":N} (with "window":true
// when it ran in a window) and one {"at":t,"dt":S} per frame: its replay steps those frames,
// each with the inputs recorded in it, and then ends. A recording cut off by a crash (no
// closing bracket, perhaps half a last line) replays the frames it holds. One with a line
// {"at":0,"replies":true} also holds the HTTP replies of each frame, after its "dt" line:
// {"at":t,"reply":"wallet:login","status":200,"body":"..."} (or "body64", or "error"); its
// replay answers the game's requests from them, in the frames they came in.
class InputRecorder;
class InputScript {
 public:
  struct Step {
    double at = 0;
    enum Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Tap, Text, Reply } kind = PointerDown;
    float x = 0, y = 0;
    int key = 0;
    std::string path;  // for taps: a UI object's path under the UI root; for text: the text; for a reply: its word
    size_t frame = 0;  // in a recording: the frame it came in
    long status = 0;   // a reply's status, body and error
    std::string body, error;
  };

  // False with `error` set for a malformed script.
  bool Parse(const std::string& json, std::string* error);
  bool LoadFile(const std::string& file, std::string* error);
  // Queues every step due by game time `now`; taps go to the tap handler.
  void Feed(double now);
  // A recording's replay: queues the steps recorded in frame `frame`. Game time stands still
  // while a full-screen ad shows, so only the frame says when such an input came.
  void FeedFrame(size_t frame);
  bool finished() const { return m_next >= m_steps.size(); }
  // A recorded session's seed and frame steps (none for a hand-written script).
  const std::optional<uint64_t>& seed() const { return m_seed; }
  const std::vector<float>& frameSteps() const { return m_frames; }
  bool recordedInWindow() const { return m_window; }
  // The recording holds the session's HTTP replies: its replay answers from them.
  bool repliesRecorded() const { return m_replies; }
  bool cutOff() const { return m_cutOff; }

  // The script name of a key; null for one a script cannot name.
  static const char* KeyName(Key k);
  // Taps also go to the session recorder, when one runs.
  static void SetRecorder(InputRecorder* r);

  // How a recording keeps a body that is not UTF-8 text.
  static bool IsUtf8(const std::string& s);
  static std::string Base64(const std::string& bytes);
  static std::optional<std::string> FromBase64(const std::string& text);

  // Taps need the UI; the UI module installs the handler that finds the object and presses it.
  using TapHandler = bool (*)(const std::string& path, float lastX, float lastY);
  static void SetTapHandler(TapHandler h);

 private:
  void Run(const Step& s);
  std::vector<Step> m_steps;
  std::vector<float> m_frames;
  std::optional<uint64_t> m_seed;
  bool m_window = false, m_cutOff = false, m_replies = false;
  size_t m_next = 0;
  float m_lastX = 0, m_lastY = 0;
};

}  // namespace engine
