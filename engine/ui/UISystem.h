#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Graphic;
class InputField;

// Lays out the canvases, draws them and routes the primary pointer to them.
//
// Each frame (render phase, order 100) it walks every root canvas in hierarchy order: keeps
// rectangles in step with their parents, runs size fitters and layout groups, and appends one
// UIDraw per visible graphic (screen pixels, later siblings on top). Canvases are drawn by
// their sortingOrder; a nested canvas with overrideSorting draws as its own canvas.
//
// Pointer input (right after the frame's input) goes to the topmost raycast target under the
// pointer — an enabled graphic in an active object whose canvas groups let raycasts through
// and that lies inside its masks — and from there to the first handler up its parents:
// pointer down / up, a click when the pointer goes up over the handler that took the down,
// and drags once the pointer moved a few pixels (a drag owned by another object cancels the
// click). A press outside the focused input field ends its edit.
class UISystem : public System {
 public:
  static constexpr float kDragThreshold = 8;  // pixels

  UISystem();
  ~UISystem() override;
  SystemOrder order() const override { return SystemOrder::UI; }
  void EarlyUpdate() override;
  void Render() override;

  void RegisterCanvas(Canvas* c);
  // Every canvas once it wakes, enabled or not: path look-ups search the roots holding one.
  void NoteCanvas(Canvas* c);
  // Lays out every canvas now (normally done each frame).
  void RefreshLayout();
  // The object whose raycast target is topmost at a screen point, after a fresh layout.
  GameObject* Raycast(Vector2 screen);
  // Where a UI object's rectangle centre is on the screen.
  static bool ScreenCenter(const GameObject& go, Vector2& out);

  void SetFocus(InputField* field, InputField* onlyIfCurrent = nullptr);
  InputField* focused() const { return m_focus.get(); }
  size_t drawCount() const { return m_drawCount; }

  // The root that UI paths start below: the root object named "UIRoot", else the first
  // root object with a canvas.
  static GameObject* FindUIRoot();
  // "MainUI/Game/Down/Guide_img/StartGo": an active object below a UI root, or none.
  static GameObject* FindByPath(std::string_view path);
  // A pointer down and up at the object's centre, queued for the next frame's input, so the
  // tap takes the same way as a finger's. False when there is no such active UI object.
  static bool Tap(std::string_view path);

 private:
  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;  // screen pixels
  };
  struct Hit {
    Graphic* graphic;
    bool clipped;
    Rect clip;
  };
  struct Batch {
    Canvas* canvas;
    int sortingOrder;
    int sequence;
    State state;
    size_t drawBegin = 0, drawEnd = 0, hitBegin = 0, hitEnd = 0;
  };

  void Walk(bool draw);
  void Visit(GameObject& go, State st, bool draw, const Canvas* batchCanvas);
  GameObject* HitTest(Vector2 screen) const;
  void PointerDown(Vector2 pos);
  void PointerMove(Vector2 pos);
  void PointerUp(Vector2 pos);
  void ResetPress();

  std::vector<Ref<Canvas>> m_canvases;
  std::vector<Ref<Canvas>> m_woken;  // NoteCanvas; dead ones drop out at the next look-up
  std::vector<Batch> m_batches;
  std::vector<UIDraw> m_draws;  // per batch, before ordering
  std::vector<Hit> m_hitScratch;
  std::vector<Hit> m_hits;  // in draw order
  size_t m_drawCount = 0;
  uint64_t m_renderedPass = 0;
  int m_screenSeen[6] = {};  // the screen's size and insets the root canvases were laid out for

  Ref<InputField> m_focus;
  Ref<Component> m_down, m_up, m_click, m_drag;
  Vector2 m_pressPos, m_lastPos;
  bool m_dragging = false;
};

}  // namespace engine
