/*
 * Collects input events in a queue and turns them into per-frame state that the getters read. The
 * Queue functions tell the observer and store the event, but the getters see no change until
 * BeginFrame applies the queue. BeginFrame first clears the down and up marks and the typed text,
 * so these last one frame, while held buttons and keys persist. Everything except the observer
 * lives in one shared InputState.
 */
#include "engine/core/Input.h"

#include <array>
#include <vector>

namespace engine {

namespace {
// One record serves all three kinds; BeginFrame reads only the fields that belong to the kind.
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
InputState& Inputs() {
  static InputState s;
  return s;
}
}  // namespace

bool Input::GetMouseButtonDown(int b) { return b == 0 && Inputs().wentDown; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && Inputs().wentUp; }
bool Input::GetMouseButton(int b) { return b == 0 && Inputs().held; }
Vector3 Input::mousePosition() { return Inputs().position; }
// The frame of the release still counts as one touch, so code that checks the count first can see
// the release.
int Input::touchCount() { return Inputs().held || Inputs().wentUp ? 1 : 0; }
bool Input::GetKey(Key k) { return Inputs().keys[static_cast<size_t>(k)]; }
bool Input::GetKeyDown(Key k) { return Inputs().keysDown[static_cast<size_t>(k)]; }
bool Input::GetKeyUp(Key k) { return Inputs().keysUp[static_cast<size_t>(k)]; }
const std::string& Input::inputString() { return Inputs().text; }

// Not owned: it must stay alive until SetObserver replaces it or sets null.
static Input::Observer* g_observer = nullptr;
void Input::SetObserver(Observer* o) { g_observer = o; }

void Input::QueuePointer(PointerPhase phase, float x, float y) {
  if (g_observer) g_observer->OnPointer(phase, x, y);
  Inputs().queue.push_back({QueuedEvent::Pointer, phase, Key::Count, false, x, y, {}});
}
void Input::QueueKey(Key k, bool down) {
  if (g_observer) g_observer->OnKey(k, down);
  Inputs().queue.push_back({QueuedEvent::KeyEvent, PointerPhase::Move, k, down, 0, 0, {}});
}
void Input::QueueText(const std::string& t) {
  if (g_observer) g_observer->OnText(t);
  Inputs().queue.push_back({QueuedEvent::Text, PointerPhase::Move, Key::Count, false, 0, 0, t});
}

void Input::BeginFrame() {
  InputState& s = Inputs();
  s.wentDown = s.wentUp = false;
  s.keysDown.fill(false);
  s.keysUp.fill(false);
  s.text.clear();
  for (const QueuedEvent& e : s.queue) {
    switch (e.kind) {
      case QueuedEvent::Pointer:
        s.position = {e.x, e.y, 0};
        // Down then Up in one queue sets both wentDown and wentUp and leaves held false, so a
        // quick tap is not lost. A second Down while held only moves the pointer.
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
        // Compared with the old state before it is overwritten, so a repeated key-down gives no
        // second GetKeyDown.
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
  InputState& s = Inputs();
  s.queue.clear();
  s.held = s.wentDown = s.wentUp = false;
  s.position = {};
  s.keys.fill(false);
  s.keysDown.fill(false);
  s.keysUp.fill(false);
  s.text.clear();
}

}  // namespace engine
