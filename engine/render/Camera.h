#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A view into the scene. It looks along its transform's +z (left-handed). Screen points are
// pixels with the origin at the bottom left and z = distance along the camera's forward;
// viewport points are the same over [0, 1].
class Camera : public Component {
  ENGINE_COMPONENT(Camera)
 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60;  // vertical, degrees
  // Set (a width/height ratio): on a screen narrower than that, the view keeps the width it has
  // there and opens up and down instead (a taller phone sees more of the scene, not less).
  float keepWidthBelowAspect = 0;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units

  // The first enabled camera in an active object tagged "MainCamera", or none.
  static Camera* main();
  // The camera the scene is drawn through: the main camera, unless enabled cameras in active
  // objects of a greater depth clear the whole screen (an opaque clear colour) over it; then the
  // deepest of those (the first made among equals), which hides every camera under it. A camera
  // that clears to a see-through colour (the UI's) only draws the UI over the picture. None
  // without a main camera.
  static Camera* rendering();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  // The vertical angle the view is drawn with: fieldOfView, opened by keepWidthBelowAspect.
  float verticalFieldOfView() const;

  // Camera position and rotation only: a scaled camera object does not stretch the view.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

 private:
  // A matrix's inverse, taken again only when the matrix changes bit for bit: the game maps
  // points every frame through a camera that mostly holds still.
  struct InverseMemo {
    Matrix4x4 of, inverse;
    bool known = false;
    const Matrix4x4& Of(const Matrix4x4& m);
  };
  mutable InverseMemo m_projectionInverse, m_viewInverse;
};

}  // namespace engine
