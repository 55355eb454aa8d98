#include "engine/core/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Transform, Component) {}

Transform::~Transform() = default;

void Transform::MarkChildrenDirty() {
  for (Transform* c : m_children) c->MarkDirty();
}

void Transform::MarkDirty() {
  if (m_dirty) return;  // everything below is dirty already
  m_dirty = true;
  for (Transform* c : m_children) c->MarkDirty();
}

namespace {
#if defined(__SSE2__)
// Lane by lane, the same operations in the same order as the scalar forms below, so the same bits
// (SSE's mul, add, sub, div and sqrt round as the scalar ones do; a - b is a + -b exactly).

// out = a * b, in place (a product returned and copied stalls on its own stores).
inline void MultiplyInto(const Matrix4x4& a, const Matrix4x4& b, Matrix4x4& out) {
  const __m128 a0 = _mm_loadu_ps(a.m), a1 = _mm_loadu_ps(a.m + 4), a2 = _mm_loadu_ps(a.m + 8),
               a3 = _mm_loadu_ps(a.m + 12);
  for (int c = 0; c < 4; ++c) {
    const float* bc = b.m + c * 4;
    __m128 s = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(a0, _mm_set1_ps(bc[0])));
    s = _mm_add_ps(s, _mm_mul_ps(a1, _mm_set1_ps(bc[1])));
    s = _mm_add_ps(s, _mm_mul_ps(a2, _mm_set1_ps(bc[2])));
    s = _mm_add_ps(s, _mm_mul_ps(a3, _mm_set1_ps(bc[3])));
    _mm_storeu_ps(out.m + c * 4, s);
  }
}

// out = (a * b).normalized()
inline void MultiplyNormalized(const Quaternion& a, const Quaternion& b, Quaternion& out) {
  static_assert(sizeof(Quaternion) == 4 * sizeof(float));
  const __m128 A = _mm_loadu_ps(&a.x), B = _mm_loadu_ps(&b.x);
  const __m128 negateW = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, INT32_MIN));
  // x: w*o.x + x*o.w + y*o.z - z*o.y ... w: w*o.w - x*o.x - y*o.y - z*o.z
  const __m128 p1 = _mm_mul_ps(_mm_shuffle_ps(A, A, _MM_SHUFFLE(3, 3, 3, 3)), B);
  const __m128 p2 =
      _mm_mul_ps(_mm_shuffle_ps(A, A, _MM_SHUFFLE(0, 2, 1, 0)), _mm_shuffle_ps(B, B, _MM_SHUFFLE(0, 3, 3, 3)));
  const __m128 p3 =
      _mm_mul_ps(_mm_shuffle_ps(A, A, _MM_SHUFFLE(1, 0, 2, 1)), _mm_shuffle_ps(B, B, _MM_SHUFFLE(1, 1, 0, 2)));
  const __m128 p4 =
      _mm_mul_ps(_mm_shuffle_ps(A, A, _MM_SHUFFLE(2, 1, 0, 2)), _mm_shuffle_ps(B, B, _MM_SHUFFLE(2, 0, 2, 1)));
  const __m128 q =
      _mm_sub_ps(_mm_add_ps(_mm_add_ps(p1, _mm_xor_ps(p2, negateW)), _mm_xor_ps(p3, negateW)), p4);
  // Dot(q, q) summed x, y, z, w in turn, as Quaternion::Dot does.
  const __m128 sq = _mm_mul_ps(q, q);
  __m128 d = _mm_add_ss(sq, _mm_shuffle_ps(sq, sq, _MM_SHUFFLE(1, 1, 1, 1)));
  d = _mm_add_ss(d, _mm_movehl_ps(sq, sq));
  d = _mm_add_ss(d, _mm_shuffle_ps(sq, sq, _MM_SHUFFLE(3, 3, 3, 3)));
  // sqrtss itself: std::sqrt keeps a library call for negative input (errno), and its saved
  // registers, on the path of every call; a sum of squares is never negative.
  const float n = _mm_cvtss_f32(_mm_sqrt_ss(d));
  if (n < 1e-12f) {
    out = Quaternion::identity();
    return;
  }
  _mm_storeu_ps(&out.x, _mm_div_ps(q, _mm_set1_ps(n)));
}
#else
// out = a * b, in place (a product returned and copied stalls on its own stores), with the sums
// in the order of Matrix4x4's product.
inline void MultiplyInto(const Matrix4x4& a, const Matrix4x4& b, Matrix4x4& out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + r] * b.m[c * 4 + k];
      out.m[c * 4 + r] = s;
    }
}

inline void MultiplyNormalized(const Quaternion& a, const Quaternion& b, Quaternion& out) { out = (a * b).normalized(); }
#endif
}  // namespace

void Transform::RecomputeDirty() const {
  if (m_parent) {
    RecomputeBelowParent();
    return;
  }
  m_localToWorld.SetTRS(m_localPosition, m_localRotation, m_localScale);
  ++m_poseVersion;
  m_dirty = false;
}

// Apart from the roots' short path, which then needs no stack frame.
void Transform::RecomputeBelowParent() const {
  const Matrix4x4& parent = m_parent->localToWorldMatrix();
  Matrix4x4 local;
  local.SetTRS(m_localPosition, m_localRotation, m_localScale);
  MultiplyInto(parent, local, m_localToWorld);
  MultiplyNormalized(m_parent->worldRotation(), m_localRotation, m_worldRotation);
  ++m_poseVersion;
  m_dirty = false;
}

void Transform::SetLocalPosition(Vector3 p) {
  m_localPosition = p;
  Changed();
}
void Transform::SetLocalRotation(Quaternion q) {
  m_localRotation = q.normalized();
  Changed();
}
void Transform::SetLocalScale(Vector3 s) {
  m_localScale = s;
  Changed();
}

Vector3 Transform::position() const {
  const Matrix4x4& m = localToWorldMatrix();
  return {m.m[12], m.m[13], m.m[14]};
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
  Recompute();
  return worldRotation();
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

// The turn's quaternion is kept for the next call: a steady turn passes the same angles frame
// after frame, and the sine and cosine are the dearest part.
void Transform::RotateByNewTurn(Vector3 euler, Space space) {
  if (!SameBits(euler, m_lastTurn)) {
    m_lastTurn = euler;
    m_lastTurnRotation = Quaternion::Euler(euler);
  }
  if (space == Space::Self)
    TurnByLastTurn();
  else
    SetRotation(m_lastTurnRotation * rotation());
}

void Transform::TurnByLastTurn() {
  MultiplyNormalized(m_localRotation, m_lastTurnRotation, m_localRotation);
  Changed();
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
  Changed();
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
