#pragma once
#include <string>

#include "engine/core/Math.h"

namespace engine {

enum class Key { Left, Right, Up, Down, Space, Escape, Return, Backspace, Count };
enum class PointerPhase { Down, Move, Up };

// The primary pointer (mouse button 0 and touch 0 are the same pointer) and a few keys.
// Platforms and scripts queue events; the world applies them at the start of a frame.
class Input {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetMouseButton(int button);
  static Vector3 mousePosition();  // pixels, origin bottom-left
  static int touchCount();
  static bool GetKey(Key k);
  static bool GetKeyDown(Key k);
  static bool GetKeyUp(Key k);
  static const std::string& inputString();  // text typed this frame

  static void QueuePointer(PointerPhase phase, float x, float y);
  static void QueueKey(Key k, bool down);
  static void QueueText(const std::string& utf8);
  static void BeginFrame();
  static void Reset();

  // Sees every queued input as it is queued (the session recorder); null: nobody.
  struct Observer {
    virtual ~Observer() = default;
    virtual void OnPointer(PointerPhase phase, float x, float y) = 0;
    virtual void OnKey(Key k, bool down) = 0;
    virtual void OnText(const std::string& utf8) = 0;
  };
  static void SetObserver(Observer* o);
};

}  // namespace engine
