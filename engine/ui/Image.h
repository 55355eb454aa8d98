#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class ImageFillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
// fillOrigin: horizontal 0 left, 1 right; vertical 0 bottom, 1 top;
// radial 0 bottom, 1 right, 2 top, 3 left.

// The filled part of a unit square (0..1 on both axes, y up) as a simple polygon; returns
// the number of corners written to `out` (at most 7). Radial fills are a fan from the centre
// (convex up to half full).
int FillPolygon(ImageFillMethod method, int origin, bool clockwise, float amount, Vector2 out[7]);
float PolygonArea(const Vector2* points, int count);

// A sprite or a plain colour over the rectangle; optionally filled part-way.
class Image : public Graphic {
  ENGINE_COMPONENT(Image)
 public:
  ImageType type = ImageType::Simple;  // serialised as "imageType" ("type" names the component)
  ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;  // clamped to 0..1 when drawn
  bool preserveAspect = false;
  bool grey = false;  // drawn through the grey material

  const Sprite* sprite() const { return m_sprite.get(); }
  const std::shared_ptr<const Sprite>& sharedSprite() const { return m_sprite; }
  void SetSprite(std::shared_ptr<const Sprite> s);
  // Loads by resource path (Sprites::Load); an unknown path clears the sprite and logs.
  void SetSprite(std::string_view resourcePath);
  void SetFillAmount(float v) { fillAmount = Mathf::Clamp01(v); }
  // The rectangle takes the sprite's pixel size.
  void SetNativeSize();
  void SetMaterialGrey(bool on) { grey = on; }
  Vector2 preferredSize() const;

  bool Emit(UIDraw& d) const override;
  void DumpFields(DumpWriter& w) const override;
  void OnDeserialized() override;

 private:
  static void DescribeFields(FieldTable<Image>& fields);
  std::string m_spritePath;  // serialised as "sprite"
  std::shared_ptr<const Sprite> m_sprite;
};

}  // namespace engine
