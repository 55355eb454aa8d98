#include "engine/core/Input.h"

#include <array>
#include <vector>

namespace engine {

namespace {
struct QueuedEvent {
  enum Kind { Pointer, KeyEvent, Text } kind;
  PointerPhase phase;
  Key key;
  bool down;
  float x, y;
  std::string text;
};

struct InputState {
  std::vector<QueuedEvent> queue;
  bool held = false, wentDown = false, wentUp = false;
  Vector3 position;
  std::array<bool, static_cast<size_t>(Key::Count)> keys{}, keysDown{}, keysUp{};
  std::string text;
  InputState() { queue.reserve(32); }
};
InputState& S() {
  static InputState s;
  return s;
}
}  // namespace

bool Input::GetMouseButtonDown(int b) { return b == 0 && S().wentDown; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().wentUp; }
bool Input::GetMouseButton(int b) { return b == 0 && S().held; }
Vector3 Input::mousePosition() { return S().position; }
int Input::touchCount() { return S().held || S().wentUp ? 1 : 0; }
bool Input::GetKey(Key k) { return S().keys[static_cast<size_t>(k)]; }
bool Input::GetKeyDown(Key k) { return S().keysDown[static_cast<size_t>(k)]; }
bool Input::GetKeyUp(Key k) { return S().keysUp[static_cast<size_t>(k)]; }
const std::string& Input::inputString() { return S().text; }

static Input::Observer* g_observer = nullptr;
void Input::SetObserver(Observer* o) { g_observer = o; }

void Input::QueuePointer(PointerPhase phase, float x, float y) {
  if (g_observer) g_observer->OnPointer(phase, x, y);
  S().queue.push_back({QueuedEvent::Pointer, phase, Key::Count, false, x, y, {}});
}
void Input::QueueKey(Key k, bool down) {
  if (g_observer) g_observer->OnKey(k, down);
  S().queue.push_back({QueuedEvent::KeyEvent, PointerPhase::Move, k, down, 0, 0, {}});
}
void Input::QueueText(const std::string& t) {
  if (g_observer) g_observer->OnText(t);
  S().queue.push_back({QueuedEvent::Text, PointerPhase::Move, Key::Count, false, 0, 0, t});
}

void Input::BeginFrame() {
  InputState& s = S();
  s.wentDown = s.wentUp = false;
  s.keysDown.fill(false);
  s.keysUp.fill(false);
  s.text.clear();
  for (const QueuedEvent& e : s.queue) {
    switch (e.kind) {
      case QueuedEvent::Pointer:
        s.position = {e.x, e.y, 0};
        if (e.phase == PointerPhase::Down && !s.held) {
          s.held = true;
          s.wentDown = true;
        }
        if (e.phase == PointerPhase::Up && s.held) {
          s.held = false;
          s.wentUp = true;
        }
        break;
      case QueuedEvent::KeyEvent: {
        size_t i = static_cast<size_t>(e.key);
        if (e.down && !s.keys[i]) s.keysDown[i] = true;
        if (!e.down && s.keys[i]) s.keysUp[i] = true;
        s.keys[i] = e.down;
        break;
      }
      case QueuedEvent::Text: s.text += e.text; break;
    }
  }
  s.queue.clear();
}

void Input::Reset() {
  InputState& s = S();
  s.queue.clear();
  s.held = s.wentDown = s.wentUp = false;
  s.position = {};
  s.keys.fill(false);
  s.keysDown.fill(false);
  s.keysUp.fill(false);
  s.text.clear();
}

}  // namespace engine
