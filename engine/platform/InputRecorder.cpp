/*
 * Turns a running session into a JSON list of steps by observing Input and taking taps from
 * InputScript. Open registers the recorder with both and writes the seed step; inputs are then
 * stamped with the time last given to SetTime. Frame must come after a frame's inputs, since
 * InputScript::Parse takes its dt step as the end of that frame.
 */
#include "engine/platform/InputRecorder.h"

#include <nlohmann/json.hpp>

#include "engine/platform/InputScript.h"

namespace engine {

using json = nlohmann::json;

bool InputRecorder::Open(const std::string& file, uint64_t seed, bool window, std::string* error) {
  m_out.open(file, std::ios::binary | std::ios::trunc);
  if (!m_out) {
    if (error) *error = "cannot write the recording " + file;
    return false;
  }
  m_file = file;
  m_out << "[\n";
  // nlohmann's default object sorts its keys, so the file starts with "at" and then "seed", the
  // start CutOffRecording looks for.
  json first = {{"at", 0}, {"seed", seed}};
  if (window) first["window"] = true;
  Line(first.dump());
  Input::SetObserver(this);
  InputScript::SetRecorder(this);
  m_observing = true;
  return true;
}

InputRecorder::~InputRecorder() { Close(); }

void InputRecorder::Line(const std::string& j) {
  if (!m_first) m_out << ",\n";
  m_first = false;
  m_out << j;
}

void InputRecorder::Frame(float dt) {
  Line(json{{"at", m_now}, {"dt", dt}}.dump());
  m_out.flush();
}

void InputRecorder::Tap(const std::string& path) { Line(json{{"at", m_now}, {"tap", path}}.dump()); }

void InputRecorder::OnPointer(PointerPhase phase, float x, float y) {
  const char* ph = phase == PointerPhase::Down ? "down" : phase == PointerPhase::Move ? "move" : "up";
  Line(json{{"at", m_now}, {"pointer", ph}, {"x", x}, {"y", y}}.dump());
}

void InputRecorder::OnKey(Key k, bool down) {
  const char* name = InputScript::KeyName(k);
  if (name) Line(json{{"at", m_now}, {"key", name}, {"down", down}}.dump());
}

void InputRecorder::OnText(const std::string& utf8) {
  // Text the platform hands over is not always valid UTF-8; the recording keeps it readable.
  Line(json{{"at", m_now}, {"text", utf8}}.dump(-1, ' ', false, json::error_handler_t::replace));
}

bool InputRecorder::Close() {
  // RunPlayer calls Close even when it records nothing, and the destructor calls it again.
  if (!m_out.is_open()) return true;
  if (m_observing) {
    Input::SetObserver(nullptr);
    InputScript::SetRecorder(nullptr);
    m_observing = false;
  }
  m_out << "\n]\n";
  m_out.close();
  // Stream errors stick, so a write that failed earlier shows here too.
  return !m_out.fail();
}

}  // namespace engine
