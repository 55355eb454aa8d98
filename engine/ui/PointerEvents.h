#pragma once
#include "engine/core/Math.h"

namespace engine {

class GameObject;

// One pointer event as the UI routes it: positions in screen pixels, origin bottom-left.
struct PointerEventData {
  Vector2 position;
  Vector2 pressPosition;
  Vector2 delta;                  // since the previous event of this press
  GameObject* pressed = nullptr;  // what the press hit; valid during the call only
  bool dragging = false;
};

// Components implement these to receive pointer events. The event goes to the first object
// from the hit graphic up its parents that has a handler of that kind.
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData&) = 0;
};
// Up over the same handler that got the down.
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData&) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData&) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData&) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData&) = 0;
};

}  // namespace engine
