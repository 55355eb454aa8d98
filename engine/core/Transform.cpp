#include "engine/core/Transform.h"

#include <algorithm>
#include <cstring>

#include "engine/core/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Transform, Component) {}

Transform::~Transform() = default;

void Transform::MarkDirty() {
  if (m_dirty) return;  // everything below is dirty already
  m_dirty = true;
  for (Transform* c : m_children) c->MarkDirty();
}

namespace {
// out = a * b, written in place (a product returned and copied stalls on its own stores), with
// the sums in the order of Matrix4x4's product.
inline void MultiplyInto(const Matrix4x4& a, const Matrix4x4& b, Matrix4x4& out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + r] * b.m[c * 4 + k];
      out.m[c * 4 + r] = s;
    }
}
}  // namespace

void Transform::Recompute() const {
  if (!m_dirty) return;
  if (m_parent) {
    const Matrix4x4& parent = m_parent->localToWorldMatrix();
    Matrix4x4 local;
    local.SetTRS(m_localPosition, m_localRotation, m_localScale);
    MultiplyInto(parent, local, m_localToWorld);
    m_worldRotation = (m_parent->m_worldRotation * m_localRotation).normalized();
  } else {
    m_localToWorld.SetTRS(m_localPosition, m_localRotation, m_localScale);
    m_worldRotation = m_localRotation;
  }
  ++m_poseVersion;
  m_dirty = false;
}

void Transform::SetLocalPosition(Vector3 p) {
  m_localPosition = p;
  m_dirty = false;  // force the walk below even when already dirty
  MarkDirty();
}
inline void Transform::AssignLocalRotation(Quaternion q) {
  m_localRotation = q.normalized();
  m_dirty = false;
  MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) { AssignLocalRotation(q); }
void Transform::SetLocalScale(Vector3 s) {
  m_localScale = s;
  m_dirty = false;
  MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  Recompute();
  return m_localToWorld;
}

Vector3 Transform::position() const {
  const Matrix4x4& m = localToWorldMatrix();
  return {m.m[12], m.m[13], m.m[14]};
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
  Recompute();
  return m_worldRotation;
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation(m_parent ? Quaternion::Inverse(m_parent->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  Vector3 s = m_localScale;
  for (Transform* p = m_parent; p; p = p->m_parent) s = Vector3::Scale(s, p->m_localScale);
  return s;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const { return localToWorldMatrix().inverse().MultiplyPoint3x4(p); }

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 d = worldPoint - position();
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::Rotate(Vector3 euler, Space space) {
  // Compared bit for bit: -0 and 0 give quaternions that differ in the signs of zeros.
  if (std::memcmp(&euler, &m_lastTurn, sizeof euler) != 0) {
    m_lastTurn = euler;
    m_lastTurnRotation = Quaternion::Euler(euler);
  }
  const Quaternion q = m_lastTurnRotation;
  if (space == Space::Self)
    AssignLocalRotation(m_localRotation * q);
  else
    SetRotation(q * rotation());
}

void Transform::Translate(Vector3 delta, Space space) {
  if (space == Space::Self)
    SetPosition(position() + TransformDirection(delta));
  else
    SetPosition(position() + delta);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == m_parent) return;
  if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // no cycles
  Vector3 wp;
  Quaternion wr;
  Vector3 ws;
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  World& w = World::Current();
  if (m_parent) {
    auto& sib = m_parent->m_children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    w.RemoveRoot(&gameObject());
  }
  m_parent = newParent;
  if (m_parent)
    m_parent->m_children.push_back(this);
  else
    w.AddRoot(&gameObject());
  m_dirty = false;
  MarkDirty();
  if (worldPositionStays) {
    Vector3 ps = m_parent ? m_parent->lossyScale() : Vector3::one();
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    m_localScale = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    SetRotation(wr);
    SetPosition(wp);
  }
  OnHierarchyChanged();
  gameObject().RefreshActive();
  for (auto& c : gameObject().components()) c->OnTransformParentChanged();
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return t;
}

Transform* Transform::GetChild(int i) const {
  return i >= 0 && i < childCount() ? m_children[static_cast<size_t>(i)] : nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!m_parent) {
    const auto& roots = World::Current().roots();
    auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  const auto& sib = m_parent->m_children;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int i) {
  if (!m_parent) {
    World& w = World::Current();
    w.RemoveRoot(&gameObject());
    w.AddRoot(&gameObject(), i);
    return;
  }
  auto& sib = m_parent->m_children;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  i = std::clamp(i, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + i, this);
  m_parent->OnHierarchyChanged();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == &other) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->m_children)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

void Transform::DetachChildren() {
  while (!m_children.empty()) m_children.back()->SetParent(nullptr, true);
}

std::string Transform::GetPath() const {
  std::string p = gameObject().name();
  for (Transform* t = m_parent; t; t = t->m_parent) p = t->gameObject().name() + "/" + p;
  return p;
}

}  // namespace engine
