#include "engine/platform/gl/GlRenderer.h"

#include "engine/platform/gl/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/gl/TextCache.h"
#include "engine/platform/gl/TextRasteriser.h"
#include "engine/platform/gl/UiGeometry.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Meshes come in variants (textured or not, lit or not): the software rasteriser runs both
// sides of a branch, so a sampler or lighting that a draw does not use would still be paid for
// on every pixel. Fog is computed per vertex: linear scene fog and the depth fog are affine in
// the view depth, so clamping their interpolated values per pixel gives the exact result.
// A flat-shaded mesh (every triangle's three normals equal) is lit per vertex: the light is then
// the same over each triangle, exactly as per pixel, without a normalise per pixel. Its colour
// times the light (plus the emission, when no texture follows) is then one flat value, so the
// pixel does not multiply and add what is the same over the whole triangle.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUvST;
uniform mat4 uViewProj;
uniform vec4 uViewDepth;  // the view matrix's depth row
uniform int uFogMode;     // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogParams;  // start, end, density
uniform vec2 uDepthFogRange;  // start, end
// The UI's see-through full-screen layers, colour * w + rgb, folded into the colour and the
// emission: the fog only mixes with colours that have it too, so the result gets it exactly once.
uniform vec4 uPost;
#if defined(LIT) && defined(FLAT)
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#elif defined(LIT)
out vec3 vNormal;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
// The same over a whole triangle: the colour, lit when the light is flat, and the emission
// (already added to the colour when neither a texture nor a per-pixel light comes between).
flat out vec4 vColor;
flat out vec3 vEmission;
out vec2 vFog;  // scene fog factor and depth-fog amount, both before clamping
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 world = m * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
#ifdef LIT
  // The inverse transpose of rotation times scale, without shear.
  vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
  vec3 normal = mat3(m) * (aNormal / max(s2, vec3(1e-8)));
#ifdef FLAT
  vec3 light = uAmbient + uLightColor * max(dot(normalize(normal), -uLightDir), 0.0);
#else
  vNormal = normal;
#endif
#endif
#ifdef TEXTURED
  vUv = aUv * iUvST.xy + iUvST.zw;
  vUv.y = 1.0 - vUv.y;
#endif
  vec3 tint = iColor.rgb * uPost.w;
#if defined(LIT) && defined(FLAT)
  tint *= light;
#endif
  vEmission = iEmission.rgb * uPost.w + uPost.rgb;
#if defined(TEXTURED) || (defined(LIT) && !defined(FLAT))
  vColor = vec4(tint, iColor.a);
#else
  vColor = vec4(tint + vEmission, iColor.a);
#endif
  float z = dot(uViewDepth, world);
  float f = 1.0;
  if (uFogMode == 1) f = (uFogParams.y - z) / max(uFogParams.y - uFogParams.x, 1e-4);
  else if (uFogMode == 2) f = exp(-uFogParams.z * max(z, 0.0));
  else if (uFogMode == 3) { float d = uFogParams.z * max(z, 0.0); f = exp(-d * d); }
  vFog = vec2(f, (z - uDepthFogRange.x) / max(uDepthFogRange.y - uDepthFogRange.x, 1e-4));
}
)";

const char* kMeshFragment = R"(
#if defined(LIT) && !defined(FLAT)
in vec3 vNormal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
flat in vec4 vColor;
flat in vec3 vEmission;
in vec2 vFog;
uniform vec3 uFogColor;
uniform vec4 uDepthFog;  // colour, and how much of it at full depth (0: off)
out vec4 frag;
void main() {
  vec4 c = vColor;
#ifdef TEXTURED
  c *= texture(uTex, vUv);
#endif
  vec3 rgb = c.rgb;
#if defined(LIT) && !defined(FLAT)
  float nl = max(dot(normalize(vNormal), -uLightDir), 0.0);
  rgb *= uAmbient + uLightColor * nl;
#endif
#if defined(TEXTURED) || (defined(LIT) && !defined(FLAT))
  rgb += vEmission;
#endif
  rgb = mix(uFogColor, rgb, clamp(vFog.x, 0.0, 1.0));
  rgb = mix(rgb, uDepthFog.rgb, clamp(uDepthFog.a * clamp(vFog.y, 0.0, 1.0), 0.0, 1.0));
  frag = vec4(rgb, c.a);
}
)";

// The sky is drawn after the opaque meshes at the far plane, so the depth test leaves only the
// pixels nothing covers. The ray through each pixel is interpolated from the corners: points of
// the far plane are affine in screen space.
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
#ifdef GRADIENT
out vec4 vFar;
#endif
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
#ifdef GRADIENT
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
#endif
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
uniform vec3 uClear;
uniform vec4 uDepthFog;
uniform vec4 uPost;
#ifdef GRADIENT
in vec4 vFar;
uniform vec3 uCameraPos;
uniform vec3 uTint;
#endif
out vec4 frag;
void main() {
  vec3 c = uClear;
#ifdef GRADIENT
  vec3 dir = normalize(vFar.xyz / vFar.w - uCameraPos);
  vec3 horizon = mix(uTint, vec3(1.0), 0.45);
  bool up = dir.y >= 0.0;
  c = mix(horizon, up ? uTint : uTint * 0.55, pow(abs(dir.y), up ? 0.6 : 0.4));
#endif
  frag = vec4(mix(c, uDepthFog.rgb, uDepthFog.a) * uPost.w + uPost.rgb, 1.0);
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGrey;
layout(location = 4) in vec4 aPost;
uniform vec2 uScreen;
uniform float uDepth;  // -1: on the near plane, for the depth-only pass under opaque elements
out vec2 vUv;
out vec4 vColor;
out float vGrey;
flat out vec4 vPost;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, uDepth, 1.0);
  vUv = aUv;
  vColor = aColor;
  vGrey = aGrey;
  vPost = aPost;
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vGrey;
flat in vec4 vPost;
uniform sampler2D uTex;
out vec4 frag;
void main() {
#ifdef TEXTURED
  vec4 c = texture(uTex, vUv) * vColor;
#else
  vec4 c = vColor;
#endif
  if (vGrey > 0.5) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
  frag = vec4(c.rgb * vPost.w + vPost.rgb, c.a);
}
)";

// `body` after the prologue and a #define of each name whose flag is set.
std::string Variant(const char* body, std::initializer_list<std::pair<bool, const char*>> defines) {
  std::string s = GlslPrologue();
  for (auto [on, name] : defines)
    if (on) s += std::string("#define ") + name + "\n";
  return s + body;
}

// True when every triangle's three normals are equal.
bool FlatShaded(const Mesh& mesh) {
  const auto& v = mesh.vertices;
  auto same = [&](uint32_t a, uint32_t b) {
    return v[a].normal.x == v[b].normal.x && v[a].normal.y == v[b].normal.y && v[a].normal.z == v[b].normal.z;
  };
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= v.size() || b >= v.size() || c >= v.size() || !same(a, b) || !same(a, c)) return false;
  }
  return true;
}

GLuint Compile(GLenum type, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const std::string& vs, const std::string& fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("shaders do not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// How much a model matrix stretches its most stretched axis.
float MaxAxisScale(const Matrix4x4& model) {
  const float* m = model.m;
  return std::sqrt(std::max({m[0] * m[0] + m[1] * m[1] + m[2] * m[2], m[4] * m[4] + m[5] * m[5] + m[6] * m[6],
                             m[8] * m[8] + m[9] * m[9] + m[10] * m[10]}));
}

// Enables float attribute `loc` of `n` components, `offset` bytes into each `stride`-byte vertex
// of the bound array buffer.
void FloatAttribute(GLuint loc, GLint n, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(loc);
  glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
}

struct Instance {
  float model[16];
  float color[4];
  float emission[4];
  float uvST[4];
};

// A round shape whose bounding sphere spans fewer pixels than this in radius is drawn in low
// detail: its outline then differs from the full one by under half a pixel.
constexpr float kLowDetailPixels = 14;

// GPU copies are dropped when their source has not been drawn for this many frames.
constexpr int kEvictAfterFrames = 600;

// Data made anew each frame goes into the next of a few buffers in turn: writing a frame's data
// then never waits for the previous frame's drawing, and no buffer is allocated per frame.
struct StreamBuffer {
  static constexpr int kCount = 3;
  GLuint names[kCount] = {};
  size_t capacity[kCount] = {};
  int current = 0;

  void Create() { glGenBuffers(kCount, names); }
  void Destroy() { glDeleteBuffers(kCount, names); }
  // Binds the next buffer to GL_ARRAY_BUFFER holding `bytes` of `data`.
  GLuint Upload(const void* data, size_t bytes) {
    current = (current + 1) % kCount;
    glBindBuffer(GL_ARRAY_BUFFER, names[current]);
    if (bytes > capacity[current]) {
      capacity[current] = std::max(bytes, capacity[current] * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity[current]), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    return names[current];
  }
};

}  // namespace

struct GlRenderer::Impl {
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool flat = false;
    uint64_t version = 0;
    int lastUsed = 0;
  };
  struct GpuTexture {
    GLuint name = 0;
    uint64_t version = 0;
    int lastUsed = 0;
  };
  struct UiSegment {
    GLuint texture;
    GLint first;
    GLsizei count;
  };
  // A mesh variant and where its uniforms are; `frame` tells whether this frame's are set.
  struct MeshProgram {
    GLuint name = 0;
    GLint viewProj = -1, viewDepth = -1, fogMode = -1, fogParams = -1, depthFogRange = -1, fogColor = -1, depthFog = -1;
    GLint tex = -1, lightDir = -1, lightColor = -1, ambient = -1, post = -1;
    int frame = -1;
    bool failed = false;
  };
  struct SkyProgram {
    GLuint name = 0;
    GLint invViewProj = -1, cameraPos = -1, tint = -1, clear = -1, depthFog = -1, post = -1;
  };
  struct UiProgram {
    GLuint name = 0;
    GLint screen = -1, tex = -1, depth = -1;
  };
  static constexpr int kTextured = 1, kLit = 2, kFlat = 4;

  MeshProgram meshPrograms[8];  // by kTextured | kLit | kFlat (flat only with lit)
  SkyProgram skyPrograms[2];    // plain clear colour, gradient
  UiProgram uiPrograms[2];      // plain colour, textured
  StreamBuffer instanceStream, uiStream;
  GLuint uiVao = 0, skyVao = 0, white = 0;
  GLuint meshSampler = 0, uiSampler = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  std::vector<uint32_t> order;
  std::vector<float> depth;  // view depth of each draw, by its index in the list
  std::vector<const Mesh*> shape;  // the mesh drawn for each draw: its own or a low-detail one
  struct Batch {
    size_t first, last;  // in `order`
    float reach;
  };
  std::vector<Batch> batches;
  std::vector<uint32_t> reordered;
  std::vector<Instance> instances;
  std::vector<UiVertex> uiVertices, occluderVertices;
  std::vector<UiSegment> uiSegments;
  // Per UI element, the translucent full-screen layers drawn after it, folded into one
  // rgb * scale + offset; `scenePost` is the same for the scene under the whole UI.
  struct Post {
    float r = 0, g = 0, b = 0, scale = 1;
  };
  std::vector<Post> uiPost;
  std::vector<bool> uiFolded;  // layers folded into what lies under them, not drawn
  Post scenePost;
  TextCache text;
  Stats stats;
  int frame = 0;
  GLuint instanceBuffer = 0;  // this frame's
  size_t firstBlended = 0;    // in `order`

  explicit Impl(std::unique_ptr<TextRasteriser> rasteriser) : text(std::move(rasteriser)) {}
  ~Impl() {
    for (auto& [id, g] : meshes) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.vbo);
      glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
    glDeleteTextures(1, &white);
    instanceStream.Destroy();
    uiStream.Destroy();
    glDeleteVertexArrays(1, &uiVao);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteSamplers(1, &meshSampler);
    glDeleteSamplers(1, &uiSampler);
    for (auto& p : meshPrograms) glDeleteProgram(p.name);
    for (auto& p : skyPrograms) glDeleteProgram(p.name);
    for (auto& p : uiPrograms) glDeleteProgram(p.name);
  }

  // The mesh variant `v`, linked when first drawn: a scene uses only a few of them, and each
  // costs start-up time. Null, after one logged error, when it does not build.
  MeshProgram* MeshProgramFor(int v) {
    MeshProgram& p = meshPrograms[v];
    if (p.name) return &p;
    if (p.failed) return nullptr;
    bool textured = v & kTextured, lit = v & kLit, flat = v & kFlat;
    std::initializer_list<std::pair<bool, const char*>> defines = {{textured, "TEXTURED"}, {lit, "LIT"}, {flat, "FLAT"}};
    std::string error;
    p.name = Link(Variant(kMeshVertex, defines), Variant(kMeshFragment, defines), &error);
    if (!p.name) {
      p.failed = true;
      Log::Error("meshes of this kind are not drawn: " + error);
      return nullptr;
    }
    auto at = [&](const char* n) { return glGetUniformLocation(p.name, n); };
    p.viewProj = at("uViewProj"), p.viewDepth = at("uViewDepth"), p.fogMode = at("uFogMode"),
    p.fogParams = at("uFogParams");
    p.depthFogRange = at("uDepthFogRange"), p.fogColor = at("uFogColor"), p.depthFog = at("uDepthFog");
    p.tex = at("uTex"), p.lightDir = at("uLightDir"), p.lightColor = at("uLightColor"), p.ambient = at("uAmbient");
    p.post = at("uPost");
    return &p;
  }

  bool Init(std::string* error) {
    for (int v = 0; v < 2; ++v) {
      SkyProgram& p = skyPrograms[v];
      p.name = Link(Variant(kSkyVertex, {{v == 1, "GRADIENT"}}), Variant(kSkyFragment, {{v == 1, "GRADIENT"}}), error);
      if (!p.name) return false;
      auto at = [&](const char* n) { return glGetUniformLocation(p.name, n); };
      p.invViewProj = at("uInvViewProj"), p.cameraPos = at("uCameraPos"), p.tint = at("uTint"), p.clear = at("uClear");
      p.depthFog = at("uDepthFog");
      p.post = at("uPost");
    }
    for (int v = 0; v < 2; ++v) {
      UiProgram& p = uiPrograms[v];
      p.name = Link(Variant(kUiVertex, {}), Variant(kUiFragment, {{v == 1, "TEXTURED"}}), error);
      if (!p.name) return false;
      p.screen = glGetUniformLocation(p.name, "uScreen");
      p.tex = glGetUniformLocation(p.name, "uTex");
      p.depth = glGetUniformLocation(p.name, "uDepth");
    }

    instanceStream.Create();
    uiStream.Create();
    glGenVertexArrays(1, &skyVao);
    glGenVertexArrays(1, &uiVao);

    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);

    glGenSamplers(1, &meshSampler);
    glSamplerParameteri(meshSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(meshSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(meshSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(meshSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &uiSampler);
    glSamplerParameteri(uiSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    order.reserve(1024);
    depth.reserve(1024);
    shape.reserve(1024);
    instances.reserve(1024);
    uiVertices.reserve(4096);
    occluderVertices.reserve(256);
    uiSegments.reserve(512);
    return true;
  }

  GpuMesh& MeshOf(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.id()];
    g.lastUsed = frame;
    if (g.version == mesh.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      const GLsizei stride = sizeof(MeshVertex);
      FloatAttribute(0, 3, stride, offsetof(MeshVertex, position));
      FloatAttribute(1, 3, stride, offsetof(MeshVertex, normal));
      FloatAttribute(2, 2, stride, offsetof(MeshVertex, uv));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      for (GLuint loc = 3; loc <= 9; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
      }
    } else {
      glBindVertexArray(g.vao);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    g.flat = FlatShaded(mesh);
    g.version = mesh.version();
    glBindVertexArray(0);
    return g;
  }

  GLuint TextureOf(const Texture* t) {
    if (!t) return white;
    GpuTexture& g = textures[t->id()];
    g.lastUsed = frame;
    if (g.name && g.version == t->version()) return g.name;
    if (!g.name) glGenTextures(1, &g.name);
    glBindTexture(GL_TEXTURE_2D, g.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    // Mesh textures shrink with distance; the UI sampler reads only the top level.
    glGenerateMipmap(GL_TEXTURE_2D);
    g.version = t->version();
    return g.name;
  }

  void Evict() {
    if (frame % 120 != 0) return;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.lastUsed > kEvictAfterFrames) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (frame - it->second.lastUsed > kEvictAfterFrames) {
        glDeleteTextures(1, &it->second.name);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // How much of the depth fog's colour covers what lies at full depth; 0 when it is off.
  static float DepthFogAmount(const FogSettings& f) {
    return f.depthFog ? std::clamp(f.depthFogDensity * f.depthFogColor.a, 0.0f, 1.0f) : 0.0f;
  }

  void DrawSky(const DrawList& list) {
    bool gradient = list.hasSky && list.camera.valid;
    const SkyProgram& p = skyPrograms[gradient ? 1 : 0];
    glUseProgram(p.name);
    if (gradient) {
      Matrix4x4 inv = (list.camera.projection * list.camera.view).inverse();
      glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, inv.m);
      glUniform3f(p.cameraPos, list.camera.position.x, list.camera.position.y, list.camera.position.z);
      glUniform3f(p.tint, list.skyTint.r, list.skyTint.g, list.skyTint.b);
    }
    glUniform3f(p.clear, list.camera.clearColor.r, list.camera.clearColor.g, list.camera.clearColor.b);
    const FogSettings& f = list.fog;
    glUniform4f(p.depthFog, f.depthFogColor.r, f.depthFogColor.g, f.depthFogColor.b,
                list.camera.valid ? DepthFogAmount(f) : 0.0f);
    glUniform4f(p.post, scenePost.r, scenePost.g, scenePost.b, scenePost.scale);
    // Only where no opaque mesh was drawn: the depth there is still the cleared far plane.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.drawCalls;
  }

  // Draw `i` of the list batches with the draws of the same key.
  std::tuple<bool, uint64_t, uint64_t, bool> BatchKey(const DrawList& list, uint32_t i) const {
    const MeshDraw& d = list.meshes[i];
    return {d.blend, shape[i]->id(), d.texture ? d.texture->id() : 0, d.unlit};
  }

  // Opaque batches go in the order of how far back their nearest instance reaches (its centre's
  // depth plus its radius): small near things (the runners) before the large ones they stand
  // on or in front of (road, ground), whose hidden pixels then fail the depth test unshaded.
  void OrderOpaqueBatches(const DrawList& list) {
    const auto& draws = list.meshes;
    batches.clear();
    for (size_t start = 0; start < firstBlended;) {
      auto key = BatchKey(list, order[start]);
      float reach = std::numeric_limits<float>::infinity();
      size_t end = start;
      for (; end < firstBlended && BatchKey(list, order[end]) == key; ++end) {
        const MeshDraw& d = draws[order[end]];
        reach = std::min(reach, depth[order[end]] + d.mesh->boundingRadius() * MaxAxisScale(d.model));
      }
      batches.push_back({start, end, reach});
      start = end;
    }
    if (batches.size() < 2) return;
    // Ties keep the batches' order; a stable sort would take a buffer from the heap every frame.
    std::sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
      return a.reach < b.reach || (a.reach == b.reach && a.first < b.first);
    });
    reordered.clear();
    for (const Batch& b : batches) reordered.insert(reordered.end(), order.begin() + b.first, order.begin() + b.last);
    std::copy(reordered.begin(), reordered.end(), order.begin());
  }

  // Round shapes far enough away to cover only a few pixels are drawn in low detail: most of
  // the triangles of a level are the spheres and capsules of distant runners, and each costs
  // vertex work and set-up whatever its size.
  void ChooseDetail(const DrawList& list, int height) {
    const auto& draws = list.meshes;
    const Matrix4x4& proj = list.camera.projection;
    // Pixels per world unit at view depth z: pixelScale / (w of z), w = wz * z + w1.
    const float pixelScale = std::fabs(proj.at(1, 1)) * static_cast<float>(height) * 0.5f;
    const float wz = proj.at(3, 2), w1 = proj.at(3, 3);
    shape.resize(draws.size());
    for (uint32_t i : order) {
      const MeshDraw& d = draws[i];
      shape[i] = d.mesh;
      const Mesh* low = d.mesh->lowDetail();
      if (!low) continue;
      float w = wz * depth[i] + w1;
      if (w <= 1e-4f) continue;  // at or behind the eye: its size on screen is not known
      if (d.mesh->boundingRadius() * MaxAxisScale(d.model) * pixelScale < kLowDetailPixels * w) shape[i] = low;
    }
  }

  // Sorts the frame's meshes into batches and uploads their instances; false when none is drawn.
  bool PrepareMeshes(const DrawList& list, int height) {
    const auto& draws = list.meshes;
    order.clear();
    firstBlended = 0;
    if (draws.empty() || !list.camera.valid) return false;
    for (uint32_t i = 0; i < draws.size(); ++i)
      if (draws[i].mesh && !draws[i].mesh->indices.empty()) order.push_back(i);
    if (order.empty()) return false;
    // Within a batch, opaque instances go nearest first: the software rasteriser then skips
    // shading the pixels that nearer ones already cover.
    const Matrix4x4& view = list.camera.view;
    depth.resize(draws.size());
    for (uint32_t i : order) {
      const float* m = draws[i].model.m;
      depth[i] = view.at(2, 0) * m[12] + view.at(2, 1) * m[13] + view.at(2, 2) * m[14] + view.at(2, 3);
    }
    ChooseDetail(list, height);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      auto ka = BatchKey(list, a), kb = BatchKey(list, b);
      if (ka != kb) return ka < kb;
      return !draws[a].blend && depth[a] < depth[b];
    });
    firstBlended = static_cast<size_t>(
        std::find_if(order.begin(), order.end(), [&](uint32_t i) { return draws[i].blend; }) - order.begin());
    OrderOpaqueBatches(list);

    instances.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      const MeshDraw& d = draws[order[k]];
      Instance& in = instances[k];
      std::memcpy(in.model, d.model.m, sizeof in.model);
      const float c[4] = {d.color.r, d.color.g, d.color.b, d.color.a};
      const float e[4] = {d.emission.r, d.emission.g, d.emission.b, d.emission.a};
      const float st[4] = {d.textureScale.x, d.textureScale.y, d.textureOffset.x, d.textureOffset.y};
      std::memcpy(in.color, c, sizeof c);
      std::memcpy(in.emission, e, sizeof e);
      std::memcpy(in.uvST, st, sizeof st);
    }
    instanceBuffer = instanceStream.Upload(instances.data(), instances.size() * sizeof(Instance));
    stats.meshDraws = static_cast<int>(order.size());
    return true;
  }

  void UseMeshProgram(MeshProgram& p, const DrawList& list) {
    glUseProgram(p.name);
    if (p.frame == frame) return;
    p.frame = frame;
    const CameraView& cam = list.camera;
    Matrix4x4 vp = cam.projection * cam.view;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, vp.m);
    glUniform4f(p.viewDepth, cam.view.at(2, 0), cam.view.at(2, 1), cam.view.at(2, 2), cam.view.at(2, 3));
    const FogSettings& f = list.fog;
    glUniform1i(p.fogMode, f.enabled ? static_cast<int>(f.mode) : 0);
    glUniform3f(p.fogParams, f.start, f.end, f.density);
    const Post& post = scenePost;
    auto posted = [&](float c, float offset) { return c * post.scale + offset; };
    glUniform3f(p.fogColor, posted(f.color.r, post.r), posted(f.color.g, post.g), posted(f.color.b, post.b));
    glUniform2f(p.depthFogRange, f.depthFogStart, f.depthFogEnd);
    glUniform4f(p.depthFog, posted(f.depthFogColor.r, post.r), posted(f.depthFogColor.g, post.g),
                posted(f.depthFogColor.b, post.b), f.depthFog ? f.depthFogDensity * f.depthFogColor.a : 0.0f);
    glUniform1i(p.tex, 0);
    Vector3 l = list.light.direction.normalized();
    glUniform3f(p.lightDir, l.x, l.y, l.z);
    float li = list.light.intensity;
    glUniform3f(p.lightColor, list.light.color.r * li, list.light.color.g * li, list.light.color.b * li);
    glUniform3f(p.ambient, list.light.ambient.r, list.light.ambient.g, list.light.ambient.b);
    glUniform4f(p.post, scenePost.r, scenePost.g, scenePost.b, scenePost.scale);
  }

  // A plain, unturned, see-through element over the whole screen (a dimmer behind a dialog).
  static bool FullScreenLayer(const UIDraw& d, int width, int height) {
    return d.kind == UIDraw::Kind::Image && !d.texture && !d.grey && d.rotation == 0 &&
           (d.fill == FillMethod::None || d.fillAmount >= 1) && d.color.a < 1 && d.x <= 0 && d.y <= 0 &&
           d.x + d.width >= static_cast<float>(width) && d.y + d.height >= static_cast<float>(height);
  }

  // Blending a layer of colour c and opacity a over what is there is x -> x * (1 - a) + c * a,
  // affine, so it can be applied to each thing under the layer as that is drawn (blended things
  // blend the same after it as before): the picture is the same to rounding, without blending
  // every pixel of the screen once more per layer.
  void FoldFullScreenLayers(const DrawList& list, int width, int height) {
    const size_t n = list.ui.size();
    uiPost.assign(n, Post{});
    uiFolded.assign(n, false);
    Post p;
    for (size_t i = n; i-- > 0;) {
      const UIDraw& d = list.ui[i];
      uiPost[i] = p;
      if (!FullScreenLayer(d, width, height)) continue;
      uiFolded[i] = true;
      // What lies under this layer gets the layer first, then the layers after it.
      float a = std::max(d.color.a, 0.0f);
      p = {(d.color.r * a) * p.scale + p.r, (d.color.g * a) * p.scale + p.g, (d.color.b * a) * p.scale + p.b,
           (1 - a) * p.scale};
    }
    scenePost = p;
  }

  // Gives the vertices appended since `before` the folded layers of UI element `i`.
  void ApplyPost(size_t i, size_t before) {
    const Post& p = uiPost[i];
    for (size_t v = before; v < uiVertices.size(); ++v) {
      UiVertex& u = uiVertices[v];
      u.postR = p.r, u.postG = p.g, u.postB = p.b, u.postScale = p.scale;
    }
  }

  // Draws the prepared batches in order[first, last).
  void DrawBatches(const DrawList& list, size_t first, size_t last, bool blended) {
    if (first >= last) return;
    const auto& draws = list.meshes;
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, meshSampler);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    if (blended) {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      // Sprites and see-through effects show from both sides.
      glDisable(GL_CULL_FACE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      glEnable(GL_CULL_FACE);
    }
    const MeshProgram* current = nullptr;
    for (size_t start = first; start < last;) {
      const MeshDraw& d = draws[order[start]];
      auto key = BatchKey(list, order[start]);
      size_t end = start + 1;
      while (end < last && BatchKey(list, order[end]) == key) ++end;
      GpuMesh& g = MeshOf(*shape[order[start]]);
      MeshProgram* p = MeshProgramFor((d.texture ? kTextured : 0) | (d.unlit ? 0 : kLit | (g.flat ? kFlat : 0)));
      if (!p) {
        start = end;
        continue;
      }
      if (p != current) {
        UseMeshProgram(*p, list);
        current = p;
      }
      if (d.texture) glBindTexture(GL_TEXTURE_2D, TextureOf(d.texture));
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      const GLsizei stride = sizeof(Instance);
      size_t base = start * sizeof(Instance);
      for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + col * 4 * sizeof(float)));
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
      glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + offsetof(Instance, emission)));
      glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, uvST)));
      glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - start));
      ++stats.drawCalls;
      stats.triangles += g.indexCount / 3 * static_cast<int>(end - start);
      start = end;
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }

  void Segment(GLuint tex, size_t before) {
    GLsizei added = static_cast<GLsizei>(uiVertices.size() - before);
    if (added == 0) return;
    if (!uiSegments.empty() && uiSegments.back().texture == tex)
      uiSegments.back().count += added;
    else
      uiSegments.push_back({tex, static_cast<GLint>(before), added});
  }

  void AppendText(const DrawList& list, const UIDraw& d) {
    if (!d.text || d.text->empty()) return;
    int size = std::max(1, static_cast<int>(std::lround(d.fontSize)));
    int wrap = d.width >= 1 ? static_cast<int>(std::ceil(d.width)) : 0;
    const TextCache::Line* line = text.Get(*d.text, size, d.bold, wrap, d.alignment);
    if (!line) return;
    int a = static_cast<int>(d.alignment);
    int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    float tw = static_cast<float>(line->width), th = static_cast<float>(line->height);
    float x = col == 0 ? d.x : col == 1 ? d.x + (d.width - tw) * 0.5f : d.x + d.width - tw;
    float y = row == 0 ? d.y + d.height - th : row == 1 ? d.y + (d.height - th) * 0.5f : d.y;
    if (d.rotation == 0) {
      x = std::round(x);  // whole pixels keep glyphs sharp
      y = std::round(y);
    } else {
      // Turn the text's place about the element's centre, as the element turns.
      float r = d.rotation * Mathf::Deg2Rad, cx = d.x + d.width * 0.5f, cy = d.y + d.height * 0.5f;
      float ox = x + tw * 0.5f - cx, oy = y + th * 0.5f - cy;
      x = cx + ox * std::cos(r) - oy * std::sin(r) - tw * 0.5f;
      y = cy + ox * std::sin(r) + oy * std::cos(r) - th * 0.5f;
    }
    size_t before = uiVertices.size();
    AppendUiRect(x, y, tw, th, d.rotation, 0, 0, 1, 1, d.color, d.grey, uiVertices);
    ApplyPost(static_cast<size_t>(&d - list.ui.data()), before);
    Segment(line->texture, before);
  }

  void DrawUi(const DrawList& list, int width, int height) {
    if (list.ui.empty()) return;
    uiVertices.clear();
    uiSegments.clear();
    for (size_t i = 0; i < list.ui.size(); ++i) {
      const UIDraw& d = list.ui[i];
      if (uiFolded[i]) continue;
      if (d.kind == UIDraw::Kind::Text) {
        AppendText(list, d);
      } else {
        size_t before = uiVertices.size();
        AppendUiImage(d, uiVertices);
        ApplyPost(i, before);
        Segment(TextureOf(d.texture), before);
      }
    }
    stats.uiElements = static_cast<int>(list.ui.size());
    if (uiVertices.empty()) return;
    BindUiVertices(uiVertices);

    for (const UiProgram& p : uiPrograms) {
      glUseProgram(p.name);
      glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
      glUniform1i(p.tex, 0);
      glUniform1f(p.depth, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, uiSampler);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    const UiProgram* current = nullptr;
    for (const UiSegment& s : uiSegments) {
      // Plain colours skip the texture read.
      const UiProgram& p = uiPrograms[s.texture == white ? 0 : 1];
      if (&p != current) {
        glUseProgram(p.name);
        current = &p;
      }
      if (s.texture != white) glBindTexture(GL_TEXTURE_2D, s.texture);
      glDrawArrays(GL_TRIANGLES, s.first, s.count);
      ++stats.drawCalls;
    }
    glBindVertexArray(0);
  }

  // Uploads UI vertices and binds them to the UI vertex array.
  void BindUiVertices(const std::vector<UiVertex>& vertices) {
    GLuint buffer = uiStream.Upload(vertices.data(), vertices.size() * sizeof(UiVertex));
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(UiVertex);
    FloatAttribute(0, 2, stride, offsetof(UiVertex, x));
    FloatAttribute(1, 2, stride, offsetof(UiVertex, u));
    FloatAttribute(2, 4, stride, offsetof(UiVertex, r));
    FloatAttribute(3, 1, stride, offsetof(UiVertex, grey));
    FloatAttribute(4, 4, stride, offsetof(UiVertex, postR));
  }

  // Opaque plain-colour UI elements (an ad's backdrop, a bar) hide whatever lies under them.
  // Their shapes go into the depth buffer at the near plane before the scene, so the scene's
  // pixels there fail the depth test instead of being shaded and then painted over. The same
  // vertices and program as the element's own draw give exactly the same pixels.
  void OccludeUnderOpaqueUi(const DrawList& list, int width, int height) {
    occluderVertices.clear();
    for (const UIDraw& d : list.ui)
      if (d.kind == UIDraw::Kind::Image && !d.texture && d.color.a >= 1.0f) AppendUiImage(d, occluderVertices);
    if (occluderVertices.empty()) return;
    BindUiVertices(occluderVertices);
    const UiProgram& p = uiPrograms[0];
    glUseProgram(p.name);
    glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
    glUniform1f(p.depth, -1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(occluderVertices.size()));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    ++stats.drawCalls;
  }

  void Render(const DrawList& list, int width, int height, int pixelHeight) {
    ++frame;
    stats = {};
    glDepthMask(GL_TRUE);
    // The sky fills every pixel that no opaque mesh covers, so only the depth needs clearing.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Colour blends normally; alpha adds up, so the frame stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    FoldFullScreenLayers(list, width, height);
    bool any = PrepareMeshes(list, pixelHeight);
    OccludeUnderOpaqueUi(list, width, height);
    if (any) DrawBatches(list, 0, firstBlended, false);
    DrawSky(list);
    if (any) DrawBatches(list, firstBlended, order.size(), true);
    DrawUi(list, width, height);
    glBindSampler(0, 0);
    glUseProgram(0);
    text.EndFrame();
    Evict();
  }
};

GlRenderer::GlRenderer(std::unique_ptr<TextRasteriser> text) : m_text(std::move(text)) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(std::string* error) {
  m = std::make_unique<Impl>(std::move(m_text));
  if (m->Init(error)) return true;
  m.reset();
  return false;
}

void GlRenderer::Render(const DrawList& list, int width, int height) { Render(list, width, height, width, height); }

void GlRenderer::Render(const DrawList& list, int width, int height, int pixelWidth, int pixelHeight) {
  if (!m) return;
  glViewport(0, 0, pixelWidth, pixelHeight);
  m->Render(list, width, height, pixelHeight);
}

const GlRenderer::Stats& GlRenderer::stats() const {
  static const Stats none;
  return m ? m->stats : none;
}

}  // namespace engine
