/*
 * Keeps an image's sprite and serialised path in step, turns the image into a draw record and
 * computes fill shapes in the unit square. Emit adjusts the rectangle it receives and passes the
 * fill settings on. FillPolygon works out the filled region as points and PolygonArea measures a
 * polygon; neither touches an Image.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_UI_REGISTER_COMPONENT(Image, Graphic) {
  fields.Add("sprite", &Image::m_spritePath)
      .Add("imageType", &Image::type)
      .Add("fillMethod", &Image::fillMethod)
      .Add("fillOrigin", &Image::fillOrigin)
      .Add("fillClockwise", &Image::fillClockwise)
      .Add("fillAmount", &Image::fillAmount)
      .Add("preserveAspect", &Image::preserveAspect)
      .Add("grey", &Image::grey);
}

void Image::SetSprite(std::shared_ptr<const Sprite> s) {
  m_sprite = std::move(s);
  m_spritePath = m_sprite ? m_sprite->path() : std::string();
}

void Image::SetSprite(std::string_view path) {
  auto s = path.empty() ? nullptr : Sprites::Load(path);
  if (!s && !path.empty()) Log::Error("no sprite at '" + std::string(path) + "' for image " + name());
  m_sprite = std::move(s);
  // The path is kept even when loading fails, so the requested sprite is still what gets
  // serialised.
  m_spritePath = std::string(path);
}

void Image::OnDeserialized() {
  if (!m_spritePath.empty()) SetSprite(std::string(m_spritePath));
}

Vector2 Image::preferredSize() const { return m_sprite ? m_sprite->size() : Vector2{}; }

void Image::SetNativeSize() {
  if (!m_sprite) return;
  if (RectTransform* rt = rectTransform()) {
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, m_sprite->size().x);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, m_sprite->size().y);
  }
}

bool Image::Emit(UIDraw& d) const {
  d.kind = UIDraw::Kind::Image;
  if (m_sprite) {
    d.texture = m_sprite->texture();
    m_sprite->UV(d.u0, d.v0, d.u1, d.v1);
    if (preserveAspect && m_sprite->width() > 0 && m_sprite->height() > 0 && d.width > 0 && d.height > 0) {
      float aspect = static_cast<float>(m_sprite->width()) / static_cast<float>(m_sprite->height());
      float w = d.width, h = d.height;
      // Shrinks the side that is too long and centres the result: a square sprite in a 200 x 100
      // rectangle becomes 100 wide, with x moved by 50.
      if (w / h > aspect)
        w = h * aspect;
      else
        h = w / aspect;
      d.x += (d.width - w) * 0.5f;
      d.y += (d.height - h) * 0.5f;
      d.width = w;
      d.height = h;
    }
  }
  d.grey = grey;
  if (type == ImageType::Filled) {
    d.fill = fillMethod == ImageFillMethod::Horizontal ? FillMethod::Horizontal
             : fillMethod == ImageFillMethod::Vertical ? FillMethod::Vertical
                                                       : FillMethod::Radial360;
    d.fillAmount = Mathf::Clamp01(fillAmount);
    d.fillOrigin = fillOrigin;
    d.fillClockwise = fillClockwise;
    if (d.fillAmount <= 0) return false;
  }
  return true;
}

void Image::DumpFields(DumpWriter& w) const {
  w.Field("fillAmount", fillAmount);
  w.Field("sprite", std::string_view(m_sprite ? m_sprite->name() : std::string()));
}

// ---- fill geometry -------------------------------------------------------------------

float PolygonArea(const Vector2* p, int n) {
  // Shoelace sum; the absolute value below makes both windings give the same area.
  float a = 0;
  for (int i = 0; i < n; ++i) {
    const Vector2& u = p[i];
    const Vector2& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) * 0.5f;
}

// Returns the number of points written, 0 for an empty fill. Seven is the most a radial fill
// needs: the centre, the two ends of the sweep and four corners.
int FillPolygon(ImageFillMethod method, int origin, bool clockwise, float amount, Vector2 out[7]) {
  amount = Mathf::Clamp01(amount);
  if (amount <= 0) return 0;
  if (method == ImageFillMethod::Horizontal || method == ImageFillMethod::Vertical) {
    // Origin 1 fills from the far end: an amount of 0.25 covers 0.75 to 1.
    float lo = origin == 1 ? 1 - amount : 0, hi = origin == 1 ? 1 : amount;
    if (method == ImageFillMethod::Horizontal) {
      out[0] = {lo, 0};
      out[1] = {hi, 0};
      out[2] = {hi, 1};
      out[3] = {lo, 1};
    } else {
      out[0] = {0, lo};
      out[1] = {1, lo};
      out[2] = {1, hi};
      out[3] = {0, hi};
    }
    return 4;
  }
  if (amount >= 1) {
    out[0] = {0, 0};
    out[1] = {1, 0};
    out[2] = {1, 1};
    out[3] = {0, 1};
    return 4;
  }
  // Angles counter-clockwise from +x; the origin names the edge the sweep starts from.
  static const float kStart[4] = {270, 0, 90, 180};
  float a0 = kStart[std::clamp(origin, 0, 3)];
  float dir = clockwise ? -1.0f : 1.0f;
  float sweep = amount * 360.0f;
  auto boundary = [](float deg) {
    float r = deg * Mathf::Deg2Rad;
    float dx = std::cos(r), dy = std::sin(r);
    // Stretches the direction until its larger component is 0.5, which lands on the square's edge:
    // 45 degrees gives (1, 1).
    float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return Vector2{0.5f + dx * t, 0.5f + dy * t};
  };
  int n = 0;
  out[n++] = {0.5f, 0.5f};
  out[n++] = boundary(a0);
  static const float kCorner[4] = {45, 135, 225, 315};
  float offs[4];
  int order[4], m = 0;
  for (int i = 0; i < 4; ++i) {
    // Degrees from the start to this corner, in the sweep's direction. For origin 0, clockwise,
    // amount 0.5, the start is 270 and the sweep 180, so corners 225 and 135 are kept at 45 and
    // 135. The strict comparison drops a corner at the sweep's very end, which is added
    // separately.
    float off = Mathf::Repeat(dir > 0 ? kCorner[i] - a0 : a0 - kCorner[i], 360.0f);
    if (off > 0 && off < sweep) {
      offs[m] = off;
      order[m++] = i;
    }
  }
  // Corners were collected in table order, so they are sorted by distance to keep the outline from
  // crossing itself. The example above then visits (0, 0) and (0, 1) and ends at (0.5, 1),
  // covering the half with x below 0.5.
  for (int i = 0; i < m; ++i)
    for (int j = i + 1; j < m; ++j)
      if (offs[j] < offs[i]) {
        std::swap(offs[i], offs[j]);
        std::swap(order[i], order[j]);
      }
  static const Vector2 kCornerPoint[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
  for (int i = 0; i < m; ++i) out[n++] = kCornerPoint[order[i]];
  out[n++] = boundary(a0 + dir * sweep);
  return n;
}

}  // namespace engine
