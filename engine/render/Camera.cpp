/*
 * Picks the camera the scene is drawn through and converts points between world, viewport and
 * screen space. Both picks walk one list that the constructor and destructor keep up to date. A
 * world point goes through view and clip space to the viewport and then to pixels; the way back
 * undoes the projection on the near plane and slides along the line of sight. Conversions read the
 * transform, fields and screen size afresh, and only the two matrix inverses are remembered.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Tags.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera, Component) {
  fields.Add("fieldOfView", &Camera::fieldOfView)
      .Add("keepWidthBelowAspect", &Camera::keepWidthBelowAspect)
      .Add("nearClipPlane", &Camera::nearClipPlane)
      .Add("farClipPlane", &Camera::farClipPlane)
      .Add("clearColor", &Camera::clearColor)
      .Add("depth", &Camera::depth)
      .Add("orthographic", &Camera::orthographic)
      .Add("orthographicSize", &Camera::orthographicSize);
}

namespace {
// Every live camera in creation order, so that main() picks the same one every run.
std::vector<Camera*>& AllCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera::Camera() { AllCameras().push_back(this); }

Camera::~Camera() {
  auto& all = AllCameras();
  // Closes the gap without reordering the others, since creation order settles ties in both picks.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Camera* Camera::main() {
  for (Camera* c : AllCameras())
    if (c->isActiveAndEnabled() && c->CompareTag(Tags::MainCamera)) return c;
  return nullptr;
}

Camera* Camera::rendering() {
  Camera* pick = main();
  if (!pick) return nullptr;
  // The bar rises with each pick, and the strict comparison keeps the earlier of two equals: over
  // a main camera at depth 0, opaque cameras at 5, 3 and 5 leave the first 5.
  for (Camera* c : AllCameras())
    if (c->depth > pick->depth && c->clearColor.a >= 1.0f && c->isActiveAndEnabled()) pick = c;
  return pick;
}

int Camera::pixelWidth() const { return Screen::width; }
int Camera::pixelHeight() const { return Screen::height; }

float Camera::aspect() const {
  return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
}

float Camera::verticalFieldOfView() const {
  const float a = aspect();
  if (keepWidthBelowAspect <= 0 || a <= 0 || a >= keepWidthBelowAspect) return fieldOfView;
  // Half the width is tan(half angle) * aspect, so the tangent grows as the aspect falls. With 60
  // degrees, a kept aspect of 0.6 and a screen at 0.5, 0.577 * 1.2 = 0.693, which opens the view
  // to about 69.4 degrees.
  const float half = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * keepWidthBelowAspect / a;
  return 2.0f * std::atan(half) * Mathf::Rad2Deg;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Transform& t = transform();
  return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
}

const Matrix4x4& Camera::InverseMemo::Of(const Matrix4x4& m) {
  // The returned reference is overwritten by the next call with another matrix, so use or copy it
  // at once.
  if (!known || std::memcmp(of.m, m.m, sizeof m.m) != 0) {
    of = m;
    inverse = m.inverse();
    known = true;
  }
  return inverse;
}

Matrix4x4 Camera::worldToCameraMatrix() const { return m_viewInverse.Of(cameraToWorldMatrix()); }

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(verticalFieldOfView(), aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 clip = projectionMatrix() * Vector4{view.x, view.y, view.z, 1};
  // A point level with the eye can have w = 0; dividing by 1 keeps the result finite. The returned
  // z is the view depth, not the clip depth, which is what ViewportToWorldPoint takes back.
  float w = clip.w != 0.0f ? clip.w : 1.0f;
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  // The pixel's point on the near plane, then along its line of sight to the asked depth:
  // through the eye for a perspective view, straight ahead for an orthographic one.
  Vector3 n = m_projectionInverse.Of(projectionMatrix()).MultiplyPoint({viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f, -1.0f});
  // Scaling by the ratio of depths stays on the line through the eye: from a near plane at 0.3 to
  // depth 3, x and y grow tenfold.
  Vector3 view = orthographic ? Vector3{n.x, n.y, viewport.z} : (n.z != 0.0f ? n * (viewport.z / n.z) : n);
  return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  // At least one pixel, so that a screen of zero size does not divide by zero.
  float w = static_cast<float>(std::max(1, pixelWidth())), h = static_cast<float>(std::max(1, pixelHeight()));
  return {s.x / w, s.y / h, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  Vector3 from = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  // Both points lie on one line of sight, so their difference is the ray's direction; the two clip
  // distances must differ for it to have one.
  Vector3 to = ViewportToWorldPoint({viewport.x, viewport.y, farClipPlane});
  return {from, (to - from).normalized()};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
