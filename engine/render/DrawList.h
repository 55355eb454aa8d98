#pragma once
// What one frame draws, collected in the render phase and handed to the platform: the null
// platform counts it, the desktop platform draws it with OpenGL.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

class Texture;
class Mesh;

struct CameraView {
  bool valid = false;
  Matrix4x4 view;        // world -> camera (camera looks along +z)
  Matrix4x4 projection;  // camera -> clip
  Vector3 position;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
};

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct FogSettings {
  bool enabled = false;
  Color color{0.5f, 0.5f, 0.5f, 1};
  FogMode mode = FogMode::Linear;
  float start = 0, end = 300;  // linear fog
  float density = 0.01f;       // exponential fog
  // Depth-fog image effect on the camera, added over the frame.
  bool depthFog = false;
  Color depthFogColor{1, 1, 1, 1};
  float depthFogDensity = 0, depthFogStart = 0, depthFogEnd = 100;
};

// One directional light plus the ambient term.
struct LightSettings {
  Vector3 direction{0.32f, -0.77f, 0.55f};  // where the light travels, unit length
  Color color{1, 0.96f, 0.84f, 1};
  float intensity = 1;
  Color ambient{0.45f, 0.45f, 0.45f, 1};
};

struct MeshDraw {
  const Mesh* mesh = nullptr;
  Matrix4x4 model;
  Color color{1, 1, 1, 1};
  Color emission{0, 0, 0, 0};
  const Texture* texture = nullptr;
  Vector2 textureScale{1, 1};
  Vector2 textureOffset{0, 0};
  bool unlit = false;
  bool blend = false;        // drawn after opaque draws, alpha-blended, without depth writes
  uint32_t materialKey = 0;  // draws with the same key can share a batch
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// One UI element in screen pixels (origin bottom-left), in draw order.
struct UIDraw {
  enum class Kind { Image, Text } kind = Kind::Image;
  float x = 0, y = 0, width = 0, height = 0;  // the element's rectangle
  float rotation = 0;                         // degrees about the rectangle's centre
  Color color{1, 1, 1, 1};
  const Texture* texture = nullptr;      // none: a plain colour
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // part of the texture (v from the top)
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool grey = false;
  const std::string* text = nullptr;  // the list's own copy (DrawList::KeepText)
  float fontSize = 14;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
};

struct DrawList {
  CameraView camera;
  FogSettings fog;
  Color skyTint{0.5f, 0.5f, 0.5f, 1};
  bool hasSky = false;
  LightSettings light;
  std::vector<MeshDraw> meshes;
  std::vector<UIDraw> ui;
  int triangles = 0;

  // A copy of a text that lives as long as the list: the platform draws after the frame's
  // deferred destroys, when the text of a screen closed this frame is gone. Copies reuse
  // their storage from frame to frame.
  const std::string* KeepText(const std::string& s) {
    if (m_textsUsed == m_texts.size()) m_texts.emplace_back();
    std::string& kept = m_texts[m_textsUsed++];
    kept.assign(s);
    return &kept;
  }

  DrawList() {
    meshes.reserve(1024);
    ui.reserve(512);
  }
  void Clear() {
    camera = {};
    fog = {};
    hasSky = false;
    light = {};
    meshes.clear();
    ui.clear();
    triangles = 0;
    m_textsUsed = 0;
  }

 private:
  std::deque<std::string> m_texts;  // stable addresses as it grows
  size_t m_textsUsed = 0;
};

// Owns the frame's draw list: cleared first in the render phase; renderers (SystemOrder::Render)
// and the UI (SystemOrder::UI) fill it; the platform reads it after the frame.
class DrawListSystem : public System {
 public:
  SystemOrder order() const override { return SystemOrder::DrawList; }
  void Render() override { list.Clear(); }
  DrawList list;
  // Off when nothing reads the list (a headless run): renderers and the UI then skip filling it.
  bool collect = true;
};

}  // namespace engine
