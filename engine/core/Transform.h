#pragma once
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

// Position, rotation and scale relative to a parent, with ordered children. World values
// are derived and cached until something above changes.
class Transform : public Component {
  ENGINE_COMPONENT(Transform)
 public:
  Transform() = default;
  ~Transform() override;

  Vector3 localPosition() const { return m_localPosition; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return m_localRotation; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return m_localScale; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f, Vector3::up())); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }
  // Inline for its common case, a turn in its own space repeating the last one (an object turning
  // at a steady rate), which then costs no call, no stack and no trigonometry.
  void Rotate(const Vector3& euler, Space space = Space::Self) {
    const float x = euler.x, y = euler.y, z = euler.z;  // a turn built in the call stays in registers
    if (space == Space::Self && SameBits(x, m_lastTurn.x) && SameBits(y, m_lastTurn.y) && SameBits(z, m_lastTurn.z))
      TurnByLastTurn();
    else
      RotateByNewTurn({x, y, z}, space);
  }
  void Translate(Vector3 delta, Space space = Space::Self);

  const Matrix4x4& localToWorldMatrix() const {
    Recompute();
    return m_localToWorld;
  }
  // Changes whenever the world pose (position, rotation or scale) may have changed since it
  // was last read, so a reader can skip a piece that did not move. Brings the pose up to date.
  uint32_t poseVersion() const {
    Recompute();
    return m_poseVersion;
  }
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

  Transform* parent() const { return m_parent; }
  // Keeps the world placement by default, as an editor does.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  const std::vector<Transform*>& children() const { return m_children; }
  int childCount() const { return static_cast<int>(m_children.size()); }
  Transform* GetChild(int i) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform& other) const;
  // "a/b/c" below this transform, inactive children included.
  Transform* Find(std::string_view path) const;
  void DetachChildren();
  std::string GetPath() const;  // names from the root, joined by '/'

 protected:
  virtual void OnHierarchyChanged() {}
  void MarkDirty();
  // After a change of this transform's own values: it and everything below it are stale (the
  // walk below runs even when this one is dirty already).
  void Changed() {
    m_dirty = true;
    if (!m_children.empty()) MarkChildrenDirty();
  }
  // Out of line, so that the setters of a transform without children need no stack frame.
  [[gnu::noinline]] void MarkChildrenDirty();

 private:
  friend class GameObject;
  friend class World;
  friend class Template;
  void Recompute() const {
    if (m_dirty) RecomputeDirty();
  }
  [[gnu::noinline]] void RecomputeDirty() const;
  [[gnu::noinline]] void RecomputeBelowParent() const;
  // Once recomputed.
  const Quaternion& worldRotation() const { return m_parent ? m_worldRotation : m_localRotation; }
  // Bit for bit: -0 and 0 give quaternions that differ in the signs of zeros.
  static bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
  static bool SameBits(const Vector3& a, const Vector3& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
  }
  [[gnu::noinline]] void TurnByLastTurn();
  [[gnu::noinline]] void RotateByNewTurn(Vector3 euler, Space space);
  // In the order a frame reads them: a turn reads and writes the first five (with m_dirty), the
  // recompute of the world pose the local rotation and all that follows, so that each of them
  // touches as few cache lines as it can.
  std::vector<Transform*> m_children;
  // The last Euler turn Rotate was given and its quaternion: an object turning at a steady rate
  // passes the same angles frame after frame, and the sine and cosine are the dearest part.
  Vector3 m_lastTurn;
  Quaternion m_lastTurnRotation = Quaternion::Euler(0, 0, 0);
  Quaternion m_localRotation;
  mutable uint32_t m_poseVersion = 0;  // bumped by each recompute of the world pose
  mutable bool m_dirty = true;
  Vector3 m_localPosition;
  Vector3 m_localScale{1, 1, 1};
  Transform* m_parent = nullptr;
  mutable Matrix4x4 m_localToWorld;
  mutable Quaternion m_worldRotation;  // below a parent; a root's is its local rotation
};

}  // namespace engine
