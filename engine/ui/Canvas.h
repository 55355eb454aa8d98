#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class RectTransform;
class CanvasScaler;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI tree. A canvas without a rectangle above it covers the screen: its
// rectangle is the screen in reference pixels (see CanvasScaler) and it sits scaled on the
// plane z = 0 of UI space, where one unit is one screen pixel. In camera mode the UI system
// keeps `worldCamera` an orthographic view of that plane (one unit per pixel), so the camera's
// screen/world conversions match UI space. A canvas further down draws with its parent's tree
// unless `overrideSorting` is on; then it draws by its `sortingOrder` among the root canvases.
class Canvas : public Component {
  ENGINE_COMPONENT(Canvas)
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100;
  bool overrideSorting = false;
  int sortingOrder = 0;

  bool isRootCanvas() const;
  // Screen pixels per reference pixel (1 without a scaler).
  float scaleFactor() const;
  // The root rectangle's size: the screen in reference pixels.
  Vector2 referenceSize() const;
  // The camera for screen conversions: none in overlay mode.
  Camera* eventCamera() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CanvasScaler;
  Ref<CanvasScaler> m_scaler;  // set by the scaler itself
  // Rectangles ask for the factor often; it changes only with the screen or the scaler.
  mutable float m_scale = 1, m_forW = -1, m_forH = -1, m_forMatch = -1;
  mutable Vector2 m_forRef;
  mutable int m_forMode = -1;
  mutable float m_forFactor = -1;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// Scales a root canvas so that a reference resolution fits the screen: the factor is the
// screen/reference ratio of the width and of the height blended (in log space) by
// `matchWidthOrHeight` (0 = width, 1 = height).
class CanvasScaler : public Component {
  ENGINE_COMPONENT(CanvasScaler)
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;  // for constant pixel size

  float ScaleFor(float screenWidth, float screenHeight) const;
  void OnEnable() override;
  void OnDisable() override;
};

// Fades and gates everything below it.
class CanvasGroup : public Component {
  ENGINE_COMPONENT(CanvasGroup)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Whether the groups above `go` (and on it) let a control take input / raycasts.
bool GroupsAllowInteraction(const GameObject& go);

}  // namespace engine
